/*
 * Demultiplexes one file with libavformat and decodes its best video and best audio stream on
 * request. Open probes the file and works out the start time, duration, frame rate and pixel
 * aspect. After that, ReadVideo and ReadAudio each call Decode, which feeds its stream's decoder
 * from a packet queue. When that queue is empty, Demux reads more packets and parks those of the
 * other stream in the other queue. Each delivered frame gets a time in seconds from the file's
 * start, and a per-stream nextTime repairs missing or jumping timestamps.
 */
#include "workflow/videolib/MediaReader.h"

#include "shell/Log.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace videolib {

namespace {
// Packets kept for a stream the caller does not read; beyond it the oldest are dropped.
constexpr size_t kMaxQueued = 20000;

// The queue owns its packets, so each one is freed, not just removed.
void ClearQueue(std::deque<AVPacket*>& q) {
    for (AVPacket* p : q)
        av_packet_free(&p);
    q.clear();
}
} // namespace

// Queued packets and decoders go first; avformat_close_input comes last because it frees the
// streams that each Stream::st points into.
MediaReader::~MediaReader() {
    ClearQueue(m_video.queue);
    ClearQueue(m_audio.queue);
    m_video.dec.reset();
    m_audio.dec.reset();
    avformat_close_input(&m_fmt);
}

VideoResult MediaReader::Open(const QString& path) {
    WriteLog(L"MediaReader::Open: %s", path);
    av::QuietLibav();
    m_path = path;
    if (!QFileInfo(path).isFile())
        return VideoResult::Error(VideoStatus::FileNotFound,
                                  QStringLiteral("The file does not exist: ") + path);
    // The "file:" prefix keeps a relative name such as "concat:a.avi" from choosing a protocol.
    const QByteArray url = QByteArray("file:") + QFile::encodeName(path);
    // The "file:" URL opens the file directly and fills m_fmt, which the destructor closes even if
    // a later step here fails.
    int r = avformat_open_input(&m_fmt, url.constData(), nullptr, nullptr);
    if (r < 0)
        return VideoResult::Error(VideoStatus::OpenFailed, av::Describe("Cannot open the file", r));
    r = avformat_find_stream_info(m_fmt, nullptr);
    if (r < 0)
        return VideoResult::Error(VideoStatus::OpenFailed, av::Describe("Cannot read the streams", r));
    OpenStream(m_video, AVMEDIA_TYPE_VIDEO);
    OpenStream(m_audio, AVMEDIA_TYPE_AUDIO);
    if (!HasVideo() && !HasAudio())
        return VideoResult::Error(VideoStatus::NoStreams,
                                  QStringLiteral("The file has no video or audio stream we can decode"));
    // start_time is in AV_TIME_BASE units (microseconds). For example, 1400000 gives m_start = 1.4
    // s, which Seconds subtracts so the first frame is near 0.
    m_start = m_fmt->start_time != AV_NOPTS_VALUE ? m_fmt->start_time / double(AV_TIME_BASE) : 0.0;
    if (m_fmt->duration != AV_NOPTS_VALUE && m_fmt->duration > 0) {
        // Microseconds to milliseconds: 93500000 gives 93500 ms.
        m_durationMs = m_fmt->duration / 1000;
    } else {
        // Without a container duration, the longer of the two stream durations is used. For
        // example, 450000 ticks at 1/90000 gives 5000 ms.
        for (const Stream* s : {&m_video, &m_audio})
            if (s->st && s->st->duration != AV_NOPTS_VALUE)
                m_durationMs =
                    std::max<qint64>(m_durationMs, qint64(s->st->duration * av_q2d(s->st->time_base) * 1000));
    }
    if (HasVideo()) {
        const AVRational rate = av_guess_frame_rate(m_fmt, m_video.st, nullptr);
        m_frameRate = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0;
        // A guessed rate that is missing or above 240 fps falls back to 25. ReadVideo uses this
        // rate for frames without a usable duration.
        if (m_frameRate <= 0 || m_frameRate > 240)
            m_frameRate = 25;
        const AVRational sar = av_guess_sample_aspect_ratio(m_fmt, m_video.st, nullptr);
        // The stream-level sample aspect is the default; ReadVideo prefers a per-frame value when
        // there is one.
        m_pixelAspect = sar.num > 0 && sar.den > 0 ? av_q2d(sar) : 1.0;
    }
    // Allocated only after a successful open; Decode, ReadVideo and ReadAudio all use these
    // buffers.
    m_frame.reset(av_frame_alloc());
    m_packet.reset(av_packet_alloc());
    WriteLog(L"MediaReader::Open: %d ms, video %d (%dx%d, %0.3f fps), audio %d", m_durationMs,
             HasVideo() ? 1 : 0, Width(), Height(), m_frameRate, HasAudio() ? 1 : 0);
    return VideoResult::Success();
}

bool MediaReader::OpenStream(Stream& s, AVMediaType type) {
    const AVCodec* codec = nullptr;
    // The best stream of the type, together with a decoder that can read it; a negative index or
    // no decoder leaves the Stream unopened.
    const int index = av_find_best_stream(m_fmt, type, -1, -1, &codec, 0);
    if (index < 0 || !codec)
        return false;
    AVStream* st = m_fmt->streams[index];
    // Embedded cover art is a single still, not a video track.
    if (st->disposition & AV_DISPOSITION_ATTACHED_PIC)
        return false;
    // Streams without a picture size, sample rate or channel count are skipped, since later code
    // divides by and scales from these values.
    if (type == AVMEDIA_TYPE_VIDEO && (st->codecpar->width <= 0 || st->codecpar->height <= 0))
        return false;
    if (type == AVMEDIA_TYPE_AUDIO &&
        (st->codecpar->sample_rate <= 0 || st->codecpar->ch_layout.nb_channels <= 0))
        return false;
    av::CodecPtr dec(avcodec_alloc_context3(codec));
    if (!dec || avcodec_parameters_to_context(dec.get(), st->codecpar) < 0)
        return false;
    dec->thread_count = 0; // as many threads as the decoder finds useful
    // Gives the decoder the stream's time base so the timestamps it returns are in the same units
    // Seconds converts.
    dec->pkt_timebase = st->time_base;
    const int r = avcodec_open2(dec.get(), codec, nullptr);
    if (r < 0) {
        WriteLog(L"MediaReader::OpenStream: %s", av::Describe("Cannot open the decoder", r));
        return false;
    }
    // The Stream is filled in only on success, so HasVideo and HasAudio, which test dec, stay
    // false after any failure.
    s.index = index;
    s.st = st;
    s.dec = std::move(dec);
    return true;
}

int MediaReader::Width() const {
    return HasVideo() ? m_video.dec->width : 0;
}
int MediaReader::Height() const {
    return HasVideo() ? m_video.dec->height : 0;
}
int MediaReader::SampleRate() const {
    return HasAudio() ? m_audio.dec->sample_rate : 0;
}
int MediaReader::Channels() const {
    return HasAudio() ? m_audio.dec->ch_layout.nb_channels : 0;
}

// For example, ts 180000 in time base 1/90000 is 2.0 s, which becomes 0.6 s after a 1.4 s start
// time.
double MediaReader::Seconds(const Stream& s, int64_t ts) const {
    return ts * av_q2d(s.st->time_base) - m_start;
}

// Packets for the stream that is not being read stay queued for its own later Decode calls, so
// reading only video still keeps the audio in order.
bool MediaReader::Demux(Stream& want) {
    while (!m_eof) {
        const int r = av_read_frame(m_fmt, m_packet.get());
        if (r < 0) {
            if (r != AVERROR_EOF)
                WriteLog(L"MediaReader::Demux: %s",
                         av::Describe("read error, taken as the end of the file", r));
            // Any read error ends demuxing for both streams; Decode then flushes each decoder.
            m_eof = true;
            return false;
        }
        Stream* s = m_packet->stream_index == m_video.index   ? &m_video
                    : m_packet->stream_index == m_audio.index ? &m_audio
                                                              : nullptr;
        // Other streams and decoders that are already flushed never receive packets again.
        if (!s || s->flushed) {
            av_packet_unref(m_packet.get());
            continue;
        }
        // A stream that is never read would otherwise grow without end; past kMaxQueued packets
        // the oldest is freed.
        if (s->queue.size() >= kMaxQueued) {
            AVPacket* old = s->queue.front();
            s->queue.pop_front();
            av_packet_free(&old);
        }
        AVPacket* p = av_packet_alloc();
        if (!p)
            return false;
        // The packet's data moves to the queued packet, leaving m_packet blank for the next
        // av_read_frame.
        av_packet_move_ref(p, m_packet.get());
        s->queue.push_back(p);
        if (s == &want)
            return true;
    }
    return false;
}

// A loop of receive and send. EAGAIN means the decoder wants input, so the next queued or demuxed
// packet is sent. At the end of input a null packet starts draining, and the loop then takes the
// remaining frames until AVERROR_EOF.
int MediaReader::Decode(Stream& s, QString& error) {
    int failuresInRow = 0;
    for (;;) {
        int r = avcodec_receive_frame(s.dec.get(), m_frame.get());
        if (r == 0)
            return 1;
        if (r == AVERROR_EOF) {
            s.ended = true;
            return 0;
        }
        // Errors other than EAGAIN are counted and skipped. Only out-of-memory stops decoding.
        if (r != AVERROR(EAGAIN)) {
            // A picture or block that did not decode: skipped, as players do.
            ++s.errors;
            if (r == AVERROR(ENOMEM)) {
                error = av::Describe("Decoding failed", r);
                return -1;
            }
            // While draining, up to 63 failures in a row are retried before the stream is called
            // ended.
            if (s.flushed && ++failuresInRow < 64)
                continue;
        }
        // A drained decoder asking for input has nothing more to give.
        if (s.flushed) {
            s.ended = true;
            return 0;
        }
        if (s.queue.empty() && !Demux(s)) {
            // Draining: the null packet makes the decoder return what it still holds.
            avcodec_send_packet(s.dec.get(), nullptr);
            s.flushed = true;
            continue;
        }
        AVPacket* p = s.queue.front();
        s.queue.pop_front();
        r = avcodec_send_packet(s.dec.get(), p);
        av_packet_free(&p);
        if (r < 0 && r != AVERROR(EAGAIN)) {
            // Only the first damaged packet is logged, so a badly broken file does not flood the
            // log.
            if (s.errors++ == 0)
                WriteLog(L"MediaReader::Decode: %s", av::Describe("damaged packet skipped", r));
            if (r == AVERROR(ENOMEM)) {
                error = av::Describe("Decoding failed", r);
                return -1;
            }
        }
    }
}

VideoResult MediaReader::ReadVideo(VideoFrame& frame) {
    // Cleared first, so an empty frame together with Success means there are no more pictures.
    frame = VideoFrame();
    if (!m_fmt)
        return VideoResult::Error(VideoStatus::NotOpen, QStringLiteral("No input is open"));
    if (!HasVideo() || m_video.ended)
        return VideoResult::Success();
    QString error;
    const int got = Decode(m_video, error);
    if (got < 0)
        return VideoResult::Error(VideoStatus::ReadVideoError, error);
    if (got == 0) {
        // Reaching the end without a single picture is an error, not an empty input.
        if (m_video.delivered == 0)
            return VideoResult::Error(VideoStatus::ReadVideoError,
                                      QStringLiteral("No picture could be decoded"));
        return VideoResult::Success();
    }
    const int64_t ts = m_frame->best_effort_timestamp;
    // Without a timestamp, the picture follows straight after the previous one.
    double t = ts != AV_NOPTS_VALUE ? Seconds(m_video, ts) : m_video.nextTime;
    // Timestamps that jump backwards (broken files) continue from the last picture.
    if (m_video.delivered > 0 && t < m_video.nextTime - 1.0)
        t = m_video.nextTime;
    // pkt_duration is in stream time-base units. For example, 3600 at 1/90000 is 0.04 s. A missing
    // length, or one above a second, becomes one frame at m_frameRate, so 0.04 s at 25 fps.
    double length = m_frame->pkt_duration > 0 ? m_frame->pkt_duration * av_q2d(m_video.st->time_base) : 0;
    if (length <= 0 || length > 1)
        length = 1.0 / m_frameRate;
    // The frame's own sample aspect is preferred, and the stream's default is used when it has
    // none.
    const AVRational sar = av_guess_sample_aspect_ratio(m_fmt, m_video.st, m_frame.get());
    // The VideoFrame takes its own reference before m_frame is unreffed on the next line, so the
    // pixels survive.
    frame = VideoFrame(m_frame.get(), t, sar.num > 0 && sar.den > 0 ? av_q2d(sar) : m_pixelAspect);
    av_frame_unref(m_frame.get());
    m_video.nextTime = t + length;
    // Only moves forward, so a timestamp going backwards never lowers the reported position.
    m_video.position = std::max(m_video.position, m_video.nextTime);
    ++m_video.delivered;
    // An empty frame here means taking the reference failed.
    if (frame.IsEmpty())
        return VideoResult::Error(VideoStatus::ReadVideoError, QStringLiteral("Out of memory"));
    return VideoResult::Success();
}

VideoResult MediaReader::ReadAudio(AudioBlock& block) {
    block = AudioBlock();
    if (!m_fmt)
        return VideoResult::Error(VideoStatus::NotOpen, QStringLiteral("No input is open"));
    if (!HasAudio() || m_audio.ended)
        return VideoResult::Success();
    QString error;
    int got = 0;
    // Blocks with no samples or no rate are dropped; dividing by the rate below needs a positive
    // value.
    for (;;) {
        got = Decode(m_audio, error);
        if (got != 1 || (m_frame->nb_samples > 0 && m_frame->sample_rate > 0))
            break;
        av_frame_unref(m_frame.get()); // an empty block: read on
    }
    if (got < 0)
        return VideoResult::Error(VideoStatus::ReadAudioError, error);
    if (got == 0) {
        if (m_audio.delivered == 0)
            return VideoResult::Error(VideoStatus::ReadAudioError,
                                      QStringLiteral("No audio could be decoded"));
        return VideoResult::Success();
    }
    const int64_t ts = m_frame->best_effort_timestamp;
    double t = ts != AV_NOPTS_VALUE ? Seconds(m_audio, ts) : m_audio.nextTime;
    // Unlike video, audio that jumps more than a second in either direction continues from where
    // the last block ended.
    if (m_audio.delivered > 0 && std::fabs(t - m_audio.nextTime) > 1.0)
        t = m_audio.nextTime;
    block = AudioBlock(m_frame.get(), t);
    // For example, 1024 samples at 48000 Hz move nextTime forward by about 21.3 ms.
    m_audio.nextTime = t + double(m_frame->nb_samples) / m_frame->sample_rate;
    m_audio.position = std::max(m_audio.position, m_audio.nextTime);
    av_frame_unref(m_frame.get());
    ++m_audio.delivered;
    if (block.IsEmpty())
        return VideoResult::Error(VideoStatus::ReadAudioError, QStringLiteral("Out of memory"));
    return VideoResult::Success();
}

} // namespace videolib
