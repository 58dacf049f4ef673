// The sound device's callback: decodes audio packets on demand, converts them to signed
// 16-bit samples of at most two channels, keeps the audio clock and the oscilloscope's ring.
#include "media/player/PlayerState.h"
#include "shell/Log.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/time.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstring>

namespace {

// Converts one decoded frame into s.audioBuffer; the byte size, or -1 when its sound is dropped.
int ConvertAudio(PlayerState& s, AVFrame* frame) {
    AVChannelLayout inLayout{};
    // A frame whose layout is unspecified or has no channels gets the default layout for its
    // channel count, at least one channel.
    if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || frame->ch_layout.nb_channels <= 0)
        av_channel_layout_default(&inLayout, std::max(frame->ch_layout.nb_channels, 1));
    else
        av_channel_layout_copy(&inLayout, &frame->ch_layout);
    const uint64_t mask = inLayout.order == AV_CHANNEL_ORDER_NATIVE ? inLayout.u.mask : 0;
    // The resampler is rebuilt only when format, rate, channel count or mask change, not for every
    // frame; only native-order layouts carry a mask.
    const bool sameSource = frame->format == s.resamplerFormat && frame->sample_rate == s.resamplerRate &&
                            inLayout.nb_channels == s.resamplerChannels && mask == s.resamplerLayoutMask;
    if (!sameSource) {
        swr_free(&s.resampler);
        s.resamplerFormat = frame->format;
        s.resamplerRate = frame->sample_rate;
        s.resamplerChannels = inLayout.nb_channels;
        s.resamplerLayoutMask = mask;
        AVChannelLayout outLayout{};
        av_channel_layout_default(&outLayout, s.audioChannels);
        if (swr_alloc_set_opts2(&s.resampler, &outLayout, AV_SAMPLE_FMT_S16, s.audioRate, &inLayout,
                                AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr) < 0 ||
            swr_init(s.resampler) < 0) {
            // On failure the resampler stays null, so frames of this source are dropped until a
            // different source arrives.
            swr_free(&s.resampler);
            const char* name = av_get_sample_fmt_name(AVSampleFormat(frame->format));
            WriteLog(L"Cannot convert %s sample format to %s sample format", name ? name : "unknown", "s16");
        }
        av_channel_layout_uninit(&outLayout);
    }
    av_channel_layout_uninit(&inLayout);
    if (!s.resampler)
        return -1; // this source cannot be converted; its sound is dropped
    uint8_t* out = s.audioBuffer.data();
    // Output samples per channel that fit in the buffer, each sample taking 2 bytes per channel of
    // signed 16-bit sound.
    const int room = PlayerState::kAudioBufferBytes / (2 * s.audioChannels);
    const int samples = swr_convert(s.resampler, &out, room,
                                    const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
    if (samples < 0) {
        WriteLog(L"av_audio_convert() failed");
        return -1;
    }
    return samples * 2 * s.audioChannels;
}

// Decodes the next piece of sound into s.audioBuffer: its byte size, or -1 when there is
// none to be had now (paused, aborted, queue empty).
int DecodeAudio(PlayerState& s) {
    for (;;) {
        while (s.audioPacketPending) {
            const int ret = avcodec_receive_frame(s.audioCodec, s.audioFrame);
            // End of stream records the current serial; the packet then counts as done like any
            // other negative result.
            if (ret == AVERROR_EOF)
                s.audioEndSerial = s.audioSerial;
            if (ret < 0) { // needs the next packet, drained, or a decoding error: the packet is done
                s.audioPacketPending = false;
                break;
            }
            const int size = ConvertAudio(s, s.audioFrame);
            av_frame_unref(s.audioFrame);
            if (size <= 0)
                continue;
            std::lock_guard lock(s.audioClockMutex);
            // The clock moves on by the converted sound's duration: 4096 bytes of two-channel
            // sound at 44,100 Hz add 4096 / 176,400 ≈ 0.023 s.
            s.audioClock += double(size) / (2.0 * s.audioChannels * s.audioRate);
            return size;
        }
        if (s.paused || s.audioq.IsAborted())
            return -1;
        PacketQueue::Kind kind;
        if (s.audioq.Get(s.audioPacket, &kind, false) <= 0)
            return -1;
        // A flush packet resets the decoder and starts a new serial, leaving the clock to the next
        // timed packet.
        if (kind == PacketQueue::Kind::Flush) {
            avcodec_flush_buffers(s.audioCodec);
            ++s.audioSerial;
            continue;
        }
        if (kind == PacketQueue::Kind::Data && s.audioPacket->pts != AV_NOPTS_VALUE) {
            const double timeBase = av_q2d(s.format->streams[s.audioStream]->time_base);
            std::lock_guard lock(s.audioClockMutex);
            // A packet's timestamp sets the clock to its start; the frames decoded from it then
            // advance it.
            s.audioClock = timeBase * double(s.audioPacket->pts);
        }
        const int sent =
            avcodec_send_packet(s.audioCodec, kind == PacketQueue::Kind::End ? nullptr : s.audioPacket);
        av_packet_unref(s.audioPacket);
        // Receiving runs again when the packet was accepted, or when the decoder already reports
        // EOF.
        s.audioPacketPending = sent >= 0 || sent == AVERROR_EOF;
    }
}

void KeepForScope(PlayerState& s, int bytes) {
    // Copies the 16-bit samples into the ring, wrapping at its end; with a ring of 8, index 6 and
    // 5 samples, the runs are 2 and 3 and the index ends at 3. The ring must not be empty.
    const auto* samples = reinterpret_cast<const int16_t*>(s.audioBuffer.data());
    int count = bytes / 2;
    std::lock_guard lock(s.sampleMutex);
    const int size = int(s.sampleRing.size());
    while (count > 0) {
        const int run = std::min(count, size - s.sampleRingIndex);
        std::memcpy(s.sampleRing.data() + s.sampleRingIndex, samples, size_t(run) * 2);
        samples += run;
        count -= run;
        s.sampleRingIndex = (s.sampleRingIndex + run) % size;
    }
}

} // namespace

void PlayerAudioCallback(void* opaque, Uint8* stream, int len) {
    PlayerState& s = *static_cast<PlayerState*>(opaque);
    s.audioCallbackTime = av_gettime();
    while (len > 0) {
        int index;
        int size;
        {
            // Index and size are read and written under audioClockMutex because AudioClockHeard
            // reads them; the copying itself runs unlocked.
            std::lock_guard lock(s.audioClockMutex);
            index = s.audioBufferIndex;
            size = s.audioBufferSize;
        }
        if (index >= size) {
            int got = DecodeAudio(s);
            const bool sound = got > 0;
            if (!sound) {
                // With nothing decoded, 1024 bytes of silence keep the device fed; they are marked
                // as no sound so AudioClockHeard does not count them as unplayed.
                got = 1024;
                std::memset(s.audioBuffer.data(), 0, size_t(got));
            } else if (s.showAudio) {
                KeepForScope(s, got);
            }
            std::lock_guard lock(s.audioClockMutex);
            s.audioBufferSize = size = got;
            s.audioBufferIndex = index = 0;
            s.audioBufferHasSound = sound;
        }
        const int chunk = std::min(len, size - index);
        std::memcpy(stream, s.audioBuffer.data() + index, size_t(chunk));
        stream += chunk;
        len -= chunk;
        std::lock_guard lock(s.audioClockMutex);
        s.audioBufferIndex = index + chunk;
    }
}

double AudioClockHeard(PlayerState& s) {
    std::lock_guard lock(s.audioClockMutex);
    if (s.audioRate <= 0 || s.audioChannels <= 0)
        return s.audioClock;
    // audioClock is the time at the end of the decoded buffer, so the bytes not yet handed to the
    // device are subtracted: clock 10.0 with 8,820 unplayed two-channel bytes at 44,100 Hz gives
    // 10.0 − 0.05 = 9.95.
    const int unplayed = s.audioBufferHasSound ? s.audioBufferSize - s.audioBufferIndex : 0;
    return s.audioClock - double(unplayed) / (2.0 * s.audioChannels * s.audioRate);
}
