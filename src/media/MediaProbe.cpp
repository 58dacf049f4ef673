#include "media/MediaProbe.h"

#include "media/CodecNames.h"
#include "shell/Log.h"
#include "shell/ProbeMemo.h"

#include <QFile>
#include <QDateTime>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>
#include <mutex>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
}

namespace {

using Clock = std::chrono::steady_clock;

// Longest time one open or analysis may take before FFmpeg is told to give up.
constexpr auto kProbeTimeLimit = std::chrono::seconds(30);

int InterruptAtDeadline(void* opaque) { return Clock::now() > *static_cast<const Clock::time_point*>(opaque) ? 1 : 0; }

QString ErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

// One opened input; closed when it goes out of scope.
class InputContext {
public:
    InputContext() = default;
    InputContext(const InputContext&) = delete;
    InputContext& operator=(const InputContext&) = delete;
    ~InputContext() {
        if (m_ctx)
            avformat_close_input(&m_ctx);
    }

    // 0 when opened, else an FFmpeg error code.
    int Open(const QString& path) {
        const QFileInfo info(path);
        if (!info.exists())
            return AVERROR(ENOENT);
        if (!info.isFile()) // a directory, a pipe or a device
            return AVERROR(info.isDir() ? EISDIR : EINVAL);
        m_ctx = avformat_alloc_context();
        if (!m_ctx)
            return AVERROR(ENOMEM);
        m_deadline = Clock::now() + kProbeTimeLimit;
        m_ctx->interrupt_callback.callback = InterruptAtDeadline;
        m_ctx->interrupt_callback.opaque = &m_deadline;
        AVDictionary* options = nullptr;
        av_dict_set(&options, "protocol_whitelist", "file", 0);
        // The "file:" prefix keeps a name such as "concat:x.avi" from choosing a protocol.
        const QByteArray url = QByteArray("file:") + QFile::encodeName(path);
        const int result = avformat_open_input(&m_ctx, url.constData(), nullptr, &options);
        av_dict_free(&options);
        return result; // on failure FFmpeg has freed the context and cleared m_ctx
    }

    // Reads the stream parameters; false when FFmpeg cannot.
    bool FindStreamInfo() {
        m_deadline = Clock::now() + kProbeTimeLimit;
        const int result = avformat_find_stream_info(m_ctx, nullptr);
        if (result < 0)
            WriteLog(L"avformat_find_stream_info failed: %s", ErrorText(result));
        return result >= 0;
    }

    // The next packet of the file; false at its end, on an error or at the time limit.
    bool ReadPacket(AVPacket* packet) {
        m_deadline = Clock::now() + kProbeTimeLimit;
        return av_read_frame(m_ctx, packet) >= 0;
    }

    AVFormatContext* get() const { return m_ctx; }

private:
    AVFormatContext* m_ctx = nullptr;
    Clock::time_point m_deadline;
};

} // namespace

QString NotSupportedFileMessage(const QString& path) {
    return path + QStringLiteral(" is not a video file or format is not supported!");
}

namespace {

// How much of an audio stream is read to measure a bit rate the container does not state.
constexpr double kMeasureSeconds = 30.0;
constexpr int kMeasurePackets = 5000;

// The bit rate (kbit/s) of audio stream `index` when the container states none (Matroska
// keeps none per stream): the statistics tag some muxers write, else the bytes of the
// stream's first seconds over the time they span. 0 when neither is known.
int AudioKbpsNotStated(InputContext& input, int index) {
    const AVStream* stream = input.get()->streams[index];
    for (const char* tag : {"BPS", "BPS-eng"}) {
        if (const AVDictionaryEntry* e = av_dict_get(stream->metadata, tag, nullptr, 0)) {
            bool ok = false;
            const qint64 bps = QString::fromUtf8(e->value).toLongLong(&ok);
            if (ok && bps > 0)
                return KilobitsPerSecond(bps);
        }
    }
    AVPacket* packet = av_packet_alloc();
    if (!packet)
        return 0;
    std::int64_t bytes = 0;
    std::int64_t first = AV_NOPTS_VALUE;
    std::int64_t end = AV_NOPTS_VALUE;
    const double unit = av_q2d(stream->time_base);
    for (int read = 0; read < kMeasurePackets && input.ReadPacket(packet); ++read) {
        if (packet->stream_index == index && packet->pts != AV_NOPTS_VALUE) {
            bytes += packet->size;
            if (first == AV_NOPTS_VALUE || packet->pts < first)
                first = packet->pts;
            end = std::max<std::int64_t>(end == AV_NOPTS_VALUE ? packet->pts : end, packet->pts + packet->duration);
        }
        av_packet_unref(packet);
        if (first != AV_NOPTS_VALUE && double(end - first) * unit >= kMeasureSeconds)
            break;
    }
    av_packet_free(&packet);
    return AudioKbpsFromSize(bytes, first == AV_NOPTS_VALUE ? 0.0 : double(end - first) * unit);
}

// What one open and one analysis of a file tell. The input list asks three questions of each
// file it adds (a video stream? can it be opened? its facts), so the last file analysed is
// kept and answers them all, as long as the file keeps its size and modification time.
struct Analysis {
    QString path;
    qint64 size = -1;
    qint64 modified = -1;
    int opened = -1;       // 0, or the FFmpeg error of the open
    bool analysed = false; // the stream parameters could be read
    bool hasVideo = false; // a video stream that is not a cover picture
    VideoData data;
};

std::mutex g_lastLock;
std::optional<Analysis> g_last;

Analysis Analyse(const QString& path) {
    const QFileInfo info(path);
    {
        std::lock_guard lock(g_lastLock);
        if (g_last && g_last->path == path && g_last->size == info.size() &&
            g_last->modified == info.lastModified().toMSecsSinceEpoch())
            return *g_last;
    }
    Analysis a;
    a.path = path;
    a.size = info.size();
    a.modified = info.lastModified().toMSecsSinceEpoch();
    int duration = 0;
    int audioKbps = 0;
    int audioStream = -1;
    int framesPerSecond = 0;
    QString codecName = QStringLiteral("Unknown");
    InputContext input;
    a.opened = input.Open(path);
    if (a.opened != 0) {
        WriteLog(L"Cannot open %s: %s", path, ErrorText(a.opened));
    } else if (input.FindStreamInfo()) {
        a.analysed = true;
        const AVFormatContext* ctx = input.get();
        duration = DurationSecondsFromMicroseconds(ctx->duration);
        RememberProbedDuration(path, ctx->duration);
        // A later stream of a kind overrides an earlier one: the last video and the last
        // audio stream give the values.
        for (unsigned int i = 0; i < ctx->nb_streams; ++i) {
            const AVStream* stream = ctx->streams[i];
            const AVCodecParameters* par = stream->codecpar;
            if (par->codec_type == AVMEDIA_TYPE_VIDEO) {
                // The cover picture of a music file is not its video.
                if (stream->disposition & AV_DISPOSITION_ATTACHED_PIC)
                    continue;
                a.hasVideo = true;
                framesPerSecond = WholeFrameRate(stream->r_frame_rate.num, stream->r_frame_rate.den, framesPerSecond);
                codecName = CodecIDToString(static_cast<unsigned int>(par->codec_id));
            } else if (par->codec_type == AVMEDIA_TYPE_AUDIO) {
                audioKbps = KilobitsPerSecond(par->bit_rate);
                audioStream = int(i);
            }
        }
        if (audioStream >= 0 && audioKbps <= 0) {
            audioKbps = AudioKbpsNotStated(input, audioStream);
            WriteLog(L"The audio bit rate is not stated; measured %d kbit/s", audioKbps);
        }
    }
    a.data = MakeVideoData(duration, audioKbps, framesPerSecond, codecName);
    if (audioStream >= 0 && audioKbps <= 0)
        a.data.audioBitRateText = UnknownBitRateText();
    std::lock_guard lock(g_lastLock);
    g_last = a;
    return a;
}

} // namespace

bool CanOpenMediaFile(const QString& path) {
    const int result = Analyse(path).opened;
    if (result != 0)
        WriteLog(L"CanOpenMediaFile - %s: %s", path, ErrorText(result));
    return result == 0;
}

bool HasVideoStream(const QString& path) {
    return Analyse(path).hasVideo;
}

VideoData InputFileInfo(const QString& path, MessageSink* messages) {
    WriteLog(L"CTrovikVideoConverter1Dlg::InputFileInfo %s", path);
    if (path.isEmpty())
        return VideoData();
    const Analysis a = Analyse(path);
    if (!a.analysed && messages)
        messages->ShowMessage(NotSupportedFileMessage(path), MessageCaption::Application(), MessageIcon::None);
    return a.data;
}
