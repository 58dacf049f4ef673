// Opening the preview file's streams and closing them again.
#include "media/player/PlayerState.h"
#include "shell/Log.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/time.h>
#include <libswresample/swresample.h>
}

#include <SDL2/SDL.h>

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

// A nonzero return makes the format library give up a blocking open, probe or read on s.format, so
// setting abort ends such a call without waiting for the file.
int InterruptOnAbort(void* opaque) {
    return static_cast<PlayerState*>(opaque)->abort ? 1 : 0;
}

// The fixed decoder options of the preview: one thread, automatic workarounds for faulty
// encoders, careful error recognition, motion-vector guessing and deblocking to conceal
// errors; everything else at the library's defaults.
AVCodecContext* OpenDecoder(AVStream* stream) {
    // Null when the library has no decoder for the stream's codec; callers then treat the stream
    // as unusable.
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        return nullptr;
    AVCodecContext* context = avcodec_alloc_context3(codec);
    if (!context)
        return nullptr;
    if (avcodec_parameters_to_context(context, stream->codecpar) < 0) {
        avcodec_free_context(&context);
        return nullptr;
    }
    // Gives the decoder the unit of the packet timestamps; the decode thread turns frame stamps
    // into seconds with this same stream time_base.
    context->pkt_timebase = stream->time_base;
    context->thread_count = 1;
    context->workaround_bugs = FF_BUG_AUTODETECT;
    context->err_recognition = AV_EF_CAREFUL;
    context->error_concealment = FF_EC_GUESS_MVS | FF_EC_DEBLOCK;
    // Each failure path frees the context, so a caller only ever gets a fully opened decoder or
    // null.
    if (avcodec_open2(context, codec, nullptr) < 0) {
        avcodec_free_context(&context);
        return nullptr;
    }
    return context;
}

// Opens the decoder and a sound device asking for the decoder's sample rate, signed 16-bit native
// samples and 1024-sample buffers, fed by PlayerAudioCallback with s as its data. The obtained
// rate, channel count and buffer size are what the rest of the player works with. On failure
// nothing is stored in s, and audioStream stays as it was.
bool OpenAudioStream(PlayerState& s, int index) {
    AVStream* stream = s.format->streams[index];
    AVCodecContext* context = OpenDecoder(stream);
    if (!context)
        return false;
    // At most two channels reach the device; more are mixed down when converting.
    const int channels = context->ch_layout.nb_channels > 0 ? std::min(context->ch_layout.nb_channels, 2) : 2;
    // Channel example: a 6-channel file asks for 2, a mono file for 1, and a layout reporting 0
    // channels for 2.
    SDL_AudioSpec wanted{};
    SDL_AudioSpec obtained{};
    wanted.freq = context->sample_rate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = Uint8(channels);
    wanted.samples = 1024;
    wanted.callback = PlayerAudioCallback;
    wanted.userdata = &s;
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device == 0) {
        WriteLog(L"SDL_OpenAudio: %s", SDL_GetError());
        avcodec_free_context(&context);
        return false;
    }
    // Every stream was set to AVDISCARD_ALL in the scan; only an opened stream goes back to the
    // default, so the demuxer delivers its packets.
    stream->discard = AVDISCARD_DEFAULT;
    s.audioDevice = device;
    s.audioRate = obtained.freq;
    s.audioChannels = obtained.channels;
    s.audioDeviceBufferBytes = int(obtained.size);
    s.audioCodec = context;
    s.audioFrame = av_frame_alloc();
    s.audioPacket = av_packet_alloc();
    // The callback starts from an empty sample buffer and no half-used packet.
    s.audioBufferSize = 0;
    s.audioBufferIndex = 0;
    s.audioPacketPending = false;
    s.audioStream = index;
    // Devices open paused; unpausing comes last, so the callback only runs once every field above
    // is set.
    SDL_PauseAudioDevice(device, 0);
    return true;
}

// The first picture delay is 0.04 s; frameTimer is wall time in seconds while videoCurrentPtsTime
// is in microseconds. The decode thread starts last, because it reads videoCodec and videoStream.
bool OpenVideoStream(PlayerState& s, int index) {
    AVStream* stream = s.format->streams[index];
    AVCodecContext* context = OpenDecoder(stream);
    if (!context)
        return false;
    stream->discard = AVDISCARD_DEFAULT;
    s.videoCodec = context;
    s.videoStream = index;
    s.frameLastDelay = 0.04;
    s.frameTimer = double(av_gettime()) / 1000000.0;
    s.videoCurrentPtsTime = av_gettime();
    s.videoThread = std::thread(RunVideoDecoder, std::ref(s));
    return true;
}

} // namespace

// On a false return s may hold an open format context or started streams; the caller must pass it
// to ClosePlayerStreams, as OpenStream does.
bool OpenPlayerInput(PlayerState& s) {
    // Only regular files, as for the input list: opening a named pipe or a device would
    // block where no abort reaches.
    if (!QFileInfo(s.filePath).isFile()) {
        WriteLog(L"%s: not a regular file", s.filePath);
        return false;
    }
    // The "file:" prefix keeps a name such as "concat:x.avi" from choosing a protocol.
    const QByteArray path = QByteArray("file:") + QFile::encodeName(s.filePath);
    s.format = avformat_alloc_context();
    if (!s.format)
        return false;
    // Set before the open, so probing the file can be interrupted as well.
    s.format->interrupt_callback.callback = InterruptOnAbort;
    s.format->interrupt_callback.opaque = &s;
    AVDictionary* options = nullptr;
    // Limits every input the format opens to the file protocol, including names found inside the
    // file.
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const int opened = avformat_open_input(&s.format, path.constData(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0) {
        // the context is freed by the failed open
        WriteLog(L"%s: could not open the file", s.filePath);
        return false;
    }
    if (avformat_find_stream_info(s.format, nullptr) < 0) {
        WriteLog(L"%s: could not find codec parameters", s.filePath);
        return false;
    }
    // Probing may have read to the end of a short file; clearing the flag keeps that from being
    // taken as the end of input later.
    if (s.format->pb)
        s.format->pb->eof_reached = 0;

    int video = -1;
    int audio = -1;
    for (unsigned i = 0; i < s.format->nb_streams; ++i) {
        AVStream* stream = s.format->streams[i];
        stream->discard = AVDISCARD_ALL;
        const AVMediaType type = stream->codecpar->codec_type;
        // A cover picture stored with the sound is no video to play.
        if (type == AVMEDIA_TYPE_VIDEO && video < 0 && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
            video = int(i);
        else if (type == AVMEDIA_TYPE_AUDIO && audio < 0)
            audio = int(i);
    }
    // Return values are ignored: a stream that fails to open keeps its index at -1 and stays
    // discarded, and the file plays with the other one.
    if (audio >= 0)
        OpenAudioStream(s, audio);
    if (video >= 0)
        OpenVideoStream(s, video);
    // Without video the refresh step draws the oscilloscope instead of pictures.
    if (s.videoStream < 0)
        s.showAudio = true;
    // Example: an audio-only file whose sound device cannot open has neither stream and fails
    // here.
    if (s.videoStream < 0 && s.audioStream < 0) {
        WriteLog(L"%s: could not open codecs", s.filePath);
        return false;
    }
    s.demuxThread = std::thread(RunDemuxer, std::ref(s));
    return true;
}

// The order matters: abort flags and queues first, so blocked threads wake; then join the threads
// before freeing the codecs they use. After a failed open at any step this still works, because
// each free call accepts a pointer to null and sets the pointer to null after freeing.
void ClosePlayerStreams(PlayerState& s) {
    s.abort = true;
    s.audioq.Abort();
    s.videoq.Abort();
    s.subtitleq.Abort();
    {
        std::lock_guard lock(s.pictureMutex);
        // Notified under the picture mutex, so a decoder waiting in QueuePicture for the slot
        // wakes and sees abort.
        s.pictureCond.notify_all();
    }
    if (s.demuxThread.joinable())
        s.demuxThread.join();
    if (s.videoThread.joinable())
        s.videoThread.join();
    if (s.audioDevice) {
        // Once the device is closed no callback reads audioCodec, audioFrame or the resampler
        // freed below.
        SDL_CloseAudioDevice(s.audioDevice); // returns once the callback has finished
        s.audioDevice = 0;
    }
    if (s.format) {
        if (s.videoStream >= 0)
            s.format->streams[s.videoStream]->discard = AVDISCARD_ALL;
        if (s.audioStream >= 0)
            s.format->streams[s.audioStream]->discard = AVDISCARD_ALL;
    }
    // Both threads are joined and the device is closed, so nothing else uses these objects any
    // more.
    avcodec_free_context(&s.videoCodec);
    avcodec_free_context(&s.audioCodec);
    av_frame_free(&s.audioFrame);
    av_packet_free(&s.audioPacket);
    swr_free(&s.resampler);
    avformat_close_input(&s.format);
    s.audioq.Flush();
    s.videoq.Flush();
    s.subtitleq.Flush();
}
