/*
 * Encodes pictures and sound into one output file through libavformat and libavcodec. Create reads
 * the public settings (path, type, video, audio, source, startMs), opens an encoder and stream for
 * each wanted medium, creates the file and writes the header. The write calls convert input to the
 * encoder's formats; video pts count output frames in m_nextFrame, and audio pts count samples in
 * m_audioSamples through a resampler that cuts encoder-sized frames. The pad calls extend a medium
 * with black or silence. Close drains everything and writes the trailer, while Discard frees
 * everything and deletes a file it created.
 */
#include "workflow/videolib/MediaWriter.h"

#include "shell/Log.h"
#include "workflow/videolib/FrameGeometry.h"

extern "C" {
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

#include <QFile>

#include <cmath>

namespace videolib {

namespace {

// Container short names for libavformat. A value outside the switch gets "avi".
const char* MuxerName(OutputType type) {
    switch (type) {
    case OutputType::Avi:
        return "avi";
    case OutputType::Mpeg1:
        return "mpeg";
    case OutputType::Mpeg2:
        return "vob";
    case OutputType::Wmv:
        return "asf";
    case OutputType::Rm:
        return "rm";
    case OutputType::Dvd:
        return "dvd";
    case OutputType::Vcd:
        return "vcd";
    case OutputType::Svcd:
        return "svcd";
    }
    return "avi";
}

// MPEG program-stream outputs, including the disc types, get a mux delay set in Create.
bool IsMpegSystem(OutputType type) {
    return type == OutputType::Mpeg1 || type == OutputType::Mpeg2 || IsDiscType(type);
}

// Frame rates near the NTSC family become their exact fractions (29.97 = 30000/1001).
AVRational FrameRateOf(double fps) {
    // For example, 29.97 is within 0.02 of 30000/1001, so it becomes that exact fraction. Other
    // rates go through av_d2q with a limit of 60000, so 25 becomes 25/1.
    for (int base : {24, 30, 48, 60})
        if (std::fabs(fps - base * 1000.0 / 1001.0) < 0.02)
            return {base * 1000, 1001};
    return av_d2q(fps, 60000);
}

// yuv420p is preferred when the encoder lists it. Otherwise the encoder's first listed format is
// used, and yuv420p is used when the encoder lists none.
AVPixelFormat PickPixelFormat(const AVCodec* codec) {
    if (codec->id == AV_CODEC_ID_MJPEG)
        return AV_PIX_FMT_YUVJ420P; // its limited-range formats are non-standard
    if (!codec->pix_fmts)
        return AV_PIX_FMT_YUV420P;
    for (const AVPixelFormat* f = codec->pix_fmts; *f != AV_PIX_FMT_NONE; ++f)
        if (*f == AV_PIX_FMT_YUV420P)
            return *f;
    return codec->pix_fmts[0];
}

// The listed rate nearest to `wanted`, with ties kept at the earlier one. For example, wanting
// 22050 from {48000, 44100, 32000} gives 32000.
int PickSampleRate(const AVCodec* codec, int wanted) {
    if (!codec->supported_samplerates)
        return wanted;
    int best = codec->supported_samplerates[0];
    for (const int* r = codec->supported_samplerates; *r; ++r)
        if (std::abs(*r - wanted) < std::abs(best - wanted))
            best = *r;
    return best;
}

// Starts from the default layout for `channels`. If the encoder lists layouts and that one is not
// among them, the listed layout with the nearest channel count replaces it, with the first one
// winning ties.
void PickLayout(const AVCodec* codec, int channels, AVChannelLayout* out) {
    av_channel_layout_default(out, channels);
    if (!codec->ch_layouts)
        return;
    const AVChannelLayout* best = nullptr;
    for (const AVChannelLayout* l = codec->ch_layouts; l->nb_channels; ++l) {
        if (av_channel_layout_compare(l, out) == 0)
            return;
        if (!best || std::abs(l->nb_channels - channels) < std::abs(best->nb_channels - channels))
            best = l;
    }
    if (best) {
        av_channel_layout_uninit(out);
        av_channel_layout_copy(out, best);
    }
}

bool SupportsBFrames(AVCodecID id) {
    return id == AV_CODEC_ID_MPEG1VIDEO || id == AV_CODEC_ID_MPEG2VIDEO || id == AV_CODEC_ID_MPEG4;
}

} // namespace

// An output that was never closed is torn down, and a file it created is deleted.
MediaWriter::~MediaWriter() {
    if (m_oc)
        Discard();
}

QSize MediaWriter::OutputSize() const {
    return m_venc ? QSize(m_venc->width, m_venc->height) : QSize();
}

VideoResult MediaWriter::Fail(VideoStatus status, const QString& text) {
    WriteLog(L"MediaWriter: %s: %s", StatusName(status), text);
    return VideoResult::Error(status, text);
}

// The order matters: the container is set up first, then the encoders and streams (the header
// needs every stream), then the file is opened, then the header is written. Failures before the
// file exists only Release, and failures after it Discard, which also deletes the file.
VideoResult MediaWriter::Create() {
    WriteLog(L"MediaWriter::Create: %s", path);
    av::QuietLibav();
    if (m_oc)
        return Fail(VideoStatus::BadSettings, QStringLiteral("The output is already created"));
    if (path.isEmpty())
        return Fail(VideoStatus::BadSettings, QStringLiteral("No output file name"));
    if (!wantVideo && !wantAudio)
        return Fail(VideoStatus::BadSettings, QStringLiteral("The output has neither video nor audio"));
    int r = avformat_alloc_output_context2(&m_oc, nullptr, MuxerName(type), path.toUtf8().constData());
    if (r < 0 || !m_oc)
        return Fail(VideoStatus::CreateFailed, av::Describe("Cannot set up the container", r));
    m_packet.reset(av_packet_alloc());
    VideoResult result;
    if (wantVideo)
        result = OpenVideo();
    if (result && wantAudio)
        result = OpenAudio();
    if (!result) {
        Release();
        return result;
    }
    // 700000 microseconds, that is 0.7 s of allowed mux delay for MPEG program streams.
    if (IsMpegSystem(type))
        m_oc->max_delay = 700000;
    r = avio_open(&m_oc->pb, path.toUtf8().constData(), AVIO_FLAG_WRITE);
    if (r < 0) {
        Release();
        return Fail(VideoStatus::CreateFailed, av::Describe("Cannot create the output file", r));
    }
    // From here on, Discard deletes the file, so a failed or abandoned output leaves nothing
    // behind.
    m_fileCreated = true;
    AVDictionary* options = nullptr;
    // Disc formats get fixed mux packet sizes and rates that the muxer applies when the header is
    // written.
    if (type == OutputType::Dvd) {
        av_dict_set(&options, "packetsize", "2048", 0);
        av_dict_set(&options, "muxrate", "10080000", 0);
    } else if (type == OutputType::Vcd) {
        av_dict_set(&options, "packetsize", "2324", 0);
        av_dict_set(&options, "muxrate", "1411200", 0);
        av_dict_set(&options, "preload", "440000", 0);
    } else if (type == OutputType::Svcd) {
        av_dict_set(&options, "packetsize", "2324", 0);
    }
    r = avformat_write_header(m_oc, &options);
    av_dict_free(&options);
    if (r < 0) {
        Discard();
        return Fail(VideoStatus::CreateFailed, av::Describe("Cannot write the file header", r));
    }
    WriteLog(L"MediaWriter::Create: %s, video %dx%d at %0.3f fps, audio %d Hz %d channels", MuxerName(type),
             OutputSize().width(), OutputSize().height(), OutputFrameRate(), OutputSampleRate(),
             OutputChannels());
    return VideoResult::Success();
}

VideoResult MediaWriter::OpenVideo() {
    const AVCodec* codec = avcodec_find_encoder_by_name(video.encoder.toLatin1().constData());
    if (!codec || codec->type != AVMEDIA_TYPE_VIDEO)
        return Fail(VideoStatus::EncoderMissing,
                    QStringLiteral("No video encoder \"%1\"").arg(video.encoder));
    // A result of 0 means the container is known not to hold this codec; a negative result
    // (unknown) lets it through.
    if (avformat_query_codec(m_oc->oformat, codec->id, FF_COMPLIANCE_NORMAL) == 0)
        return Fail(
            VideoStatus::BadSettings,
            QStringLiteral("%1 cannot hold %2").arg(QString::fromLatin1(MuxerName(type)), video.encoder));
    m_venc.reset(avcodec_alloc_context3(codec));
    if (!m_venc)
        return Fail(VideoStatus::CreateFailed, QStringLiteral("Out of memory"));
    AVCodecContext* enc = m_venc.get();

    // Size: the requested one, or the source's shape in square pixels.
    QSize wanted(video.width, video.height);
    // With no requested size, the source is converted to square pixels. For example, 720x576 with
    // pixel aspect 16/15 gives 768x576. Without a source size, 320x240 is used.
    if (wanted.width() <= 0 || wanted.height() <= 0) {
        if (source.width > 0 && source.height > 0)
            wanted =
                QSize(int(std::lround(source.width * (source.pixelAspect > 0 ? source.pixelAspect : 1.0))),
                      source.height);
        else
            wanted = QSize(320, 240);
    }
    // Rounded to what the encoder accepts, with the extra rows or columns filled by bars from
    // PictureRect later. For example, 321x241 with even alignment becomes 322x242.
    const QSize size = ValidFrameSize(wanted, SizeRuleFor(video.encoder));
    if (size != wanted)
        WriteLog(L"MediaWriter::OpenVideo: %s needs %dx%d instead of %dx%d", video.encoder, size.width(),
                 size.height(), wanted.width(), wanted.height());
    enc->width = size.width();
    enc->height = size.height();
    enc->pix_fmt = PickPixelFormat(codec);
    // The pixel aspect follows from the display shape. For example, 4:3 at 720x576 gives 1.333 *
    // 576 / 720 = 16/15.
    if (video.displayAspect > 0)
        enc->sample_aspect_ratio = av_d2q(video.displayAspect * size.height() / size.width(), 255);
    else
        enc->sample_aspect_ratio = {1, 1};

    double fps = video.frameRate > 0 ? video.frameRate : source.frameRate;
    // An unset or out-of-range rate, from the settings or the source, becomes 25 fps.
    if (!(fps >= 1 && fps <= 120))
        fps = 25;
    m_fps = FrameRateOf(fps);
    // Encoders with a fixed list of rates get the nearest one from that list.
    if (codec->supported_framerates) {
        const int i = av_find_nearest_q_idx(m_fps, codec->supported_framerates);
        m_fps = codec->supported_framerates[i];
    }
    enc->framerate = m_fps;
    // The time base is one frame, so pts are plain frame numbers (m_nextFrame).
    enc->time_base = av_inv_q(m_fps);

    // A bit rate takes priority over quality. Quality is a fixed quantiser, converted to lambda
    // units.
    if (video.bitRateKbps > 0) {
        enc->bit_rate = int64_t(video.bitRateKbps) * 1000;
    } else if (video.quality > 0) {
        enc->flags |= AV_CODEC_FLAG_QSCALE;
        enc->global_quality = FF_QP2LAMBDA * video.quality;
    }
    if (video.maxRateKbps > 0)
        enc->rc_max_rate = int64_t(video.maxRateKbps) * 1000;
    if (video.minRateKbps > 0)
        enc->rc_min_rate = int64_t(video.minRateKbps) * 1000;
    if (video.bufferSizeBits > 0)
        enc->rc_buffer_size = video.bufferSizeBits;
    enc->gop_size = video.keyFrameInterval > 0 ? video.keyFrameInterval : 12;
    // B-frames are allowed only for MPEG-1, MPEG-2 and MPEG-4 video; every other encoder gets 0.
    enc->max_b_frames = SupportsBFrames(codec->id) ? video.maxBFrames : 0;
    enc->thread_count = std::max(0, video.threads);
    // A custom fourcc is used only if the container maps that tag back to this codec.
    if (video.fourcc && av_codec_get_id(m_oc->oformat->codec_tag, video.fourcc) == codec->id)
        enc->codec_tag = video.fourcc;
    if (m_oc->oformat->flags & AVFMT_GLOBALHEADER)
        enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;

    AVDictionary* options = nullptr;
    if (type == OutputType::Svcd)
        av_dict_set(&options, "scan_offset", "1", 0);
    const int r = avcodec_open2(enc, codec, &options);
    av_dict_free(&options);
    if (r < 0)
        return Fail(VideoStatus::CreateFailed, av::Describe("Cannot open the video encoder", r));
    m_vst = avformat_new_stream(m_oc, nullptr);
    // The stream copies the encoder's parameters after avcodec_open2, so any global header the
    // encoder produced goes with them.
    if (!m_vst || avcodec_parameters_from_context(m_vst->codecpar, enc) < 0)
        return Fail(VideoStatus::CreateFailed, QStringLiteral("Cannot add the video stream"));
    m_vst->time_base = enc->time_base;
    m_vst->avg_frame_rate = m_fps;
    m_vst->sample_aspect_ratio = enc->sample_aspect_ratio;
    return VideoResult::Success();
}

VideoResult MediaWriter::OpenAudio() {
    const AVCodec* codec = avcodec_find_encoder_by_name(audio.encoder.toLatin1().constData());
    if (!codec || codec->type != AVMEDIA_TYPE_AUDIO)
        return Fail(VideoStatus::EncoderMissing,
                    QStringLiteral("No audio encoder \"%1\"").arg(audio.encoder));
    if (avformat_query_codec(m_oc->oformat, codec->id, FF_COMPLIANCE_NORMAL) == 0)
        return Fail(
            VideoStatus::BadSettings,
            QStringLiteral("%1 cannot hold %2").arg(QString::fromLatin1(MuxerName(type)), audio.encoder));
    m_aenc.reset(avcodec_alloc_context3(codec));
    if (!m_aenc)
        return Fail(VideoStatus::CreateFailed, QStringLiteral("Out of memory"));
    AVCodecContext* enc = m_aenc.get();
    // The encoder's first sample format is used. The rate is the one asked for, or 44100, snapped
    // to the encoder's list. Any channel count other than 1 becomes 2.
    enc->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    enc->sample_rate = PickSampleRate(codec, audio.sampleRate > 0 ? audio.sampleRate : 44100);
    PickLayout(codec, audio.channels == 1 ? 1 : 2, &enc->ch_layout);
    if (audio.bitRateKbps > 0)
        enc->bit_rate = int64_t(audio.bitRateKbps) * 1000;
    // The time base is one sample, so pts are sample counts (m_audioSamples).
    enc->time_base = {1, enc->sample_rate};
    if (m_oc->oformat->flags & AVFMT_GLOBALHEADER)
        enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    const int r = avcodec_open2(enc, codec, nullptr);
    if (r < 0)
        return Fail(VideoStatus::CreateFailed, av::Describe("Cannot open the audio encoder", r));
    // Encoders that take any block length are fed 1024-sample frames. Fixed-size encoders are fed
    // exactly frame_size, and their last frame is padded unless they accept a short final frame.
    const bool variable = (codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) || enc->frame_size <= 0;
    m_padLastAudio = !variable && !(codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME);
    if (!m_resampler.Init(enc->sample_fmt, enc->sample_rate, enc->ch_layout,
                          variable ? 1024 : enc->frame_size))
        return Fail(VideoStatus::CreateFailed, QStringLiteral("Cannot set up the audio conversion"));
    m_ast = avformat_new_stream(m_oc, nullptr);
    if (!m_ast || avcodec_parameters_from_context(m_ast->codecpar, enc) < 0)
        return Fail(VideoStatus::CreateFailed, QStringLiteral("Cannot add the audio stream"));
    m_ast->time_base = enc->time_base;
    return VideoResult::Success();
}

// Sends one frame, or null to drain, then writes every packet the encoder has ready. An
// AVERROR_EOF on a drain request is not an error. EAGAIN and EOF on receive just mean there is
// nothing more for now.
int MediaWriter::Encode(AVCodecContext* enc, AVStream* st, AVFrame* frame) {
    int r = avcodec_send_frame(enc, frame);
    if (r < 0 && !(frame == nullptr && r == AVERROR_EOF))
        return r;
    for (;;) {
        r = avcodec_receive_packet(enc, m_packet.get());
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
            return 0;
        if (r < 0)
            return r;
        // Packets come out in the encoder's time base and are converted to the stream's, which the
        // muxer may have changed when it wrote the header.
        av_packet_rescale_ts(m_packet.get(), enc->time_base, st->time_base);
        m_packet->stream_index = st->index;
        r = av_interleaved_write_frame(m_oc, m_packet.get());
        if (r < 0)
            return r;
    }
}

VideoResult MediaWriter::EncodePicture(const AVFrame* src, double pixelAspect, qint64 repeats) {
    AVCodecContext* enc = m_venc.get();
    const QRect rect = PictureRect(QSize(src->width, src->height), pixelAspect,
                                   QSize(enc->width, enc->height), av_q2d(enc->sample_aspect_ratio));
    av::FramePtr picture;
    // Pass-through: a reference-counted picture already in the encoder's format and size, filling
    // the whole frame, is sent without conversion.
    if (src->format == enc->pix_fmt && src->width == enc->width && src->height == enc->height &&
        src->buf[0] && rect == QRect(0, 0, enc->width, enc->height)) {
        picture.reset(av::RefFrame(src)); // the decoder's picture as it is: no conversion
    } else {
        bool paintBars = true;
        // paintBars is false when this pool frame last held a picture in the same rectangle, so
        // its bars are already painted.
        AVFrame* target = TakePicture(rect, paintBars);
        if (target && !m_scaler.Scale(src, target, rect, paintBars))
            return Fail(VideoStatus::WriteVideoError, QStringLiteral("Cannot convert the picture"));
        if (target)
            picture.reset(av::RefFrame(target));
    }
    if (!picture)
        return Fail(VideoStatus::WriteVideoError, QStringLiteral("Out of memory"));
    // Clears any picture type the source carried, so the encoder chooses its own frame types.
    picture->pict_type = AV_PICTURE_TYPE_NONE;
    picture->sample_aspect_ratio = enc->sample_aspect_ratio;
    for (qint64 i = 0; i < repeats; ++i) {
        // Each repeat is a new reference to the same pixels with the next pts, and the last one
        // takes the original. For example, 3 repeats from m_nextFrame 10 give pts 10, 11 and 12.
        av::FramePtr copy(i + 1 < repeats ? av::RefFrame(picture.get()) : picture.release());
        if (!copy)
            return Fail(VideoStatus::WriteVideoError, QStringLiteral("Out of memory"));
        copy->pts = m_nextFrame++;
        const int r = Encode(enc, m_vst, copy.get());
        if (r < 0)
            return Fail(VideoStatus::WriteVideoError, av::Describe("Cannot encode the picture", r));
    }
    return VideoResult::Success();
}

// Reuses a pooled frame that the encoder no longer references, which av_frame_is_writable reports.
// Otherwise it allocates a new frame in the encoder's format and size.
AVFrame* MediaWriter::TakePicture(const QRect& rect, bool& paintBars) {
    PooledPicture* slot = nullptr;
    for (PooledPicture& p : m_pool)
        if (av_frame_is_writable(p.frame.get())) {
            slot = &p;
            break;
        }
    if (!slot) {
        av::FramePtr f(av_frame_alloc());
        if (!f)
            return nullptr;
        f->format = m_venc->pix_fmt;
        f->width = m_venc->width;
        f->height = m_venc->height;
        if (av_frame_get_buffer(f.get(), 0) < 0)
            return nullptr;
        // The encoder holds a few pictures (B-frames, threads); beyond that, replace.
        if (m_pool.size() >= 16)
            m_pool.erase(m_pool.begin());
        // A new slot has an empty paintedFor, so its first use always paints the bars.
        m_pool.push_back({std::move(f), QRect()});
        slot = &m_pool.back();
    }
    // Remembers the rectangle for the next reuse of this frame.
    paintBars = slot->paintedFor != rect;
    slot->paintedFor = rect;
    return slot->frame.get();
}

VideoResult MediaWriter::WriteVideo(const VideoFrame& frame) {
    if (!m_oc)
        return Fail(VideoStatus::NotOpen, QStringLiteral("The output is not created"));
    if (!m_venc || frame.IsEmpty())
        return VideoResult::Success();
    // The output frame this picture belongs to; pictures before it are repeated,
    // pictures that fall on an already written frame are dropped.
    const double t = frame.Time() - startMs / 1000.0;
    // For example, at 25 fps a picture 0.52 s after startMs targets frame 13. With m_nextFrame at
    // 10 that gives 4 repeats, for frames 10 to 13.
    qint64 target = std::llround(t * av_q2d(m_fps));
    if (target < m_nextFrame) {
        // A picture for a frame already written is dropped. When nothing has been written yet, the
        // picture becomes frame 0.
        if (m_nextFrame > 0)
            return VideoResult::Success();
        target = 0;
    }
    qint64 repeats = target - m_nextFrame + 1;
    // One minute of frames, for example 1500 at 25 fps.
    const qint64 limit = qint64(av_q2d(m_fps) * 60);
    if (repeats > limit) { // a broken timestamp: do not fill minutes with one picture
        WriteLog(L"MediaWriter::WriteVideo: timestamp jump of %d frames ignored", repeats);
        repeats = 1;
    }
    return EncodePicture(frame.Frame(), frame.PixelAspect(), repeats);
}

VideoResult MediaWriter::WriteVideo(const Picture& image, double pixelAspect, int frames) {
    if (!m_oc)
        return Fail(VideoStatus::NotOpen, QStringLiteral("The output is not created"));
    if (!m_venc || image.isNull())
        return VideoResult::Success();
    const Picture& argb = image;
    AVFrame src{};
    src.format = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? AV_PIX_FMT_BGRA : AV_PIX_FMT_ARGB;
    src.width = argb.width();
    src.height = argb.height();
    src.data[0] = const_cast<uint8_t*>(argb.constBits());
    src.linesize[0] = int(argb.bytesPerLine());
    // With no pixel aspect given, an image already at the output size is taken to have the
    // output's pixel aspect, and any other image is taken as square.
    if (pixelAspect <= 0)
        pixelAspect = argb.width() == m_venc->width && argb.height() == m_venc->height
                          ? av_q2d(m_venc->sample_aspect_ratio)
                          : 1.0;
    return EncodePicture(&src, pixelAspect, std::max(1, frames));
}

VideoResult MediaWriter::PadVideoTo(qint64 ms) {
    if (!m_oc)
        return Fail(VideoStatus::NotOpen, QStringLiteral("The output is not created"));
    if (!m_venc)
        return VideoResult::Success();
    // Rounded up to whole frames. For example, 1000 ms at 25 fps is 25 frames, so 5 black frames
    // follow 20 written ones.
    const qint64 frames = qint64(std::ceil(ms / 1000.0 * av_q2d(m_fps)));
    if (frames <= m_nextFrame)
        return VideoResult::Success();
    // The black frame is built once and reused. Because it has the encoder's format, size and
    // pixel aspect, EncodePicture sends it without conversion.
    if (!m_black) {
        m_black.reset(av_frame_alloc());
        m_black->format = m_venc->pix_fmt;
        m_black->width = m_venc->width;
        m_black->height = m_venc->height;
        if (av_frame_get_buffer(m_black.get(), 0) < 0) {
            m_black.reset();
            return Fail(VideoStatus::WriteVideoError, QStringLiteral("Out of memory"));
        }
        PaintBlack(m_black.get());
    }
    return EncodePicture(m_black.get(), av_q2d(m_venc->sample_aspect_ratio), frames - m_nextFrame);
}

VideoResult MediaWriter::EncodeQueuedAudio(bool final) {
    // Each frame that Pull returns is owned here and freed after encoding. `final` lets the last,
    // shorter remainder out, padded when m_padLastAudio is set.
    while (AVFrame* raw = m_resampler.Pull(final, m_padLastAudio)) {
        av::FramePtr f(raw);
        f->pts = m_audioSamples;
        m_audioSamples += f->nb_samples;
        const int r = Encode(m_aenc.get(), m_ast, f.get());
        if (r < 0)
            return Fail(VideoStatus::WriteAudioError, av::Describe("Cannot encode the audio", r));
    }
    return VideoResult::Success();
}

VideoResult MediaWriter::WriteAudio(const AudioBlock& block) {
    if (!m_oc)
        return Fail(VideoStatus::NotOpen, QStringLiteral("The output is not created"));
    if (!m_aenc || block.IsEmpty())
        return VideoResult::Success();
    // Only the first block decides the leading silence. For example, a block at 0.5 s with startMs
    // 0 and nothing yet written queues 22050 silent samples at 44100 Hz. Gaps of 20 ms or less, or
    // an hour or more, are not filled.
    if (!m_audioStarted) {
        m_audioStarted = true;
        // Sound that starts after the picture starts after it in the output too.
        const double late = block.Time() - startMs / 1000.0 - m_audioSamples / double(m_aenc->sample_rate);
        if (late > 0.02 && late < 3600 && !m_resampler.PushSilence(int(late * m_aenc->sample_rate)))
            return Fail(VideoStatus::WriteAudioError, QStringLiteral("Cannot queue the audio"));
    }
    if (!m_resampler.Push(block.Frame()))
        return Fail(VideoStatus::WriteAudioError, QStringLiteral("Cannot convert the audio"));
    return EncodeQueuedAudio(false);
}

VideoResult MediaWriter::WriteAudio(const QByteArray& pcm, int sampleRate, int channels) {
    if (!m_oc)
        return Fail(VideoStatus::NotOpen, QStringLiteral("The output is not created"));
    if (!m_aenc || pcm.isEmpty())
        return VideoResult::Success();
    if (sampleRate <= 0 || channels <= 0)
        return Fail(VideoStatus::WriteAudioError, QStringLiteral("Bad PCM block format"));
    // Raw PCM counts as started, so no leading silence is added later.
    m_audioStarted = true;
    AVFrame src{};
    src.format = AV_SAMPLE_FMT_S16;
    src.sample_rate = sampleRate;
    av_channel_layout_default(&src.ch_layout, channels);
    // Interleaved 16-bit samples: 4096 bytes of stereo are 1024 samples per channel.
    src.nb_samples = int(pcm.size() / (2 * channels));
    src.data[0] = reinterpret_cast<uint8_t*>(const_cast<char*>(pcm.constData()));
    src.extended_data = src.data;
    const bool ok = m_resampler.Push(&src);
    av_channel_layout_uninit(&src.ch_layout);
    if (!ok)
        return Fail(VideoStatus::WriteAudioError, QStringLiteral("Cannot convert the audio"));
    return EncodeQueuedAudio(false);
}

VideoResult MediaWriter::PadAudioTo(qint64 ms) {
    if (!m_oc)
        return Fail(VideoStatus::NotOpen, QStringLiteral("The output is not created"));
    if (!m_aenc)
        return VideoResult::Success();
    m_audioStarted = true;
    // Samples still missing up to `ms`, counting both encoded and queued samples. For example,
    // 2000 ms at 44100 Hz is 88200 samples in total.
    const qint64 want = ms * m_aenc->sample_rate / 1000 - m_audioSamples - m_resampler.Queued();
    if (want <= 0)
        return VideoResult::Success();
    if (!m_resampler.PushSilence(int(std::min<qint64>(want, INT32_MAX))))
        return Fail(VideoStatus::WriteAudioError, QStringLiteral("Cannot queue the audio"));
    return EncodeQueuedAudio(false);
}

qint64 MediaWriter::WrittenVideoMs() const {
    return m_fps.num > 0 ? qint64(m_nextFrame * 1000.0 / av_q2d(m_fps)) : 0;
}

qint64 MediaWriter::WrittenAudioMs() const {
    // Queued samples count too, so the value matches what PadAudioTo measures against.
    return m_aenc ? (m_audioSamples + m_resampler.Queued()) * 1000 / m_aenc->sample_rate : 0;
}

VideoResult MediaWriter::Close() {
    WriteLog(L"MediaWriter::Close: %s", path);
    if (!m_oc)
        return Fail(VideoStatus::NotOpen, QStringLiteral("The output is not created"));
    int r = 0;
    // Drain order: the video encoder, then the resampler's remainder, then the audio encoder, and
    // only then the trailer. Any failure discards the whole file.
    if (m_venc && (r = Encode(m_venc.get(), m_vst, nullptr)) < 0) {
        Discard();
        return Fail(VideoStatus::CloseError, av::Describe("Cannot finish the video", r));
    }
    if (m_aenc) {
        if (!m_resampler.Drain() || !EncodeQueuedAudio(true) ||
            (r = Encode(m_aenc.get(), m_ast, nullptr)) < 0) {
            Discard();
            return Fail(VideoStatus::CloseError, av::Describe("Cannot finish the audio", r));
        }
    }
    r = av_write_trailer(m_oc);
    const int closed = avio_closep(&m_oc->pb);
    if (r < 0 || closed < 0) {
        Discard();
        return Fail(VideoStatus::CloseError, av::Describe("Cannot finish the file", r < 0 ? r : closed));
    }
    // Clearing the flag before Release keeps a finished file from being deleted.
    m_fileCreated = false; // finished: the file is the caller's now
    Release();
    return VideoResult::Success();
}

void MediaWriter::Discard() {
    WriteLog(L"MediaWriter::Discard: %s", path);
    const bool hadFile = m_fileCreated;
    m_fileCreated = false;
    // Release closes the file handle before the delete is attempted.
    Release();
    if (hadFile && QFile::exists(path) && !QFile::remove(path))
        WriteLog(L"MediaWriter::Discard: cannot delete %s", path);
}

void MediaWriter::Release() {
    // The file handle is closed first because avformat_free_context does not close it.
    if (m_oc && m_oc->pb)
        avio_closep(&m_oc->pb);
    m_venc.reset();
    m_aenc.reset();
    avformat_free_context(m_oc);
    m_oc = nullptr;
    // The streams belong to the freed context, so the pointers are cleared along with it.
    m_vst = m_ast = nullptr;
    m_black.reset();
    m_pool.clear();
}

} // namespace videolib
