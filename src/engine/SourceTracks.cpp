/*
 * Lists a source file's audio and subtitle streams with the FFmpeg libraries and picks the audio a
 * title keeps by default. ProbeSourceTracks opens the file through the file protocol only, gives
 * opening and analysis thirty seconds each, and fills one SourceStream per audio or subtitle
 * stream. DefaultAudioStreams filters that list. Any failure leaves readable false and both lists
 * empty.
 */
#include "engine/SourceTracks.h"

#include "engine/TrackLanguage.h"

#include <QFile>
#include <QFileInfo>

#include <chrono>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

namespace {

using Clock = std::chrono::steady_clock;

// Interrupt callback polled by libavformat during blocking work; returning 1 aborts that work.
// opaque is the caller's deadline, which must outlive the context's use of it.
int InterruptAtDeadline(void* opaque) { return Clock::now() > *static_cast<const Clock::time_point*>(opaque) ? 1 : 0; }

QString Tag(AVDictionary* metadata, const char* key) {
    const AVDictionaryEntry* e = av_dict_get(metadata, key, nullptr, 0);
    return e && e->value ? QString::fromUtf8(e->value) : QString();
}

} // namespace

SourceTracks ProbeSourceTracks(const QString& path) {
    SourceTracks tracks;
    if (!QFileInfo(path).isFile())
        return tracks;
    AVFormatContext* ctx = avformat_alloc_context();
    if (!ctx)
        return tracks;
    Clock::time_point deadline = Clock::now() + std::chrono::seconds(30);
    ctx->interrupt_callback.callback = InterruptAtDeadline;
    ctx->interrupt_callback.opaque = &deadline;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const QByteArray url = QByteArray("file:") + QFile::encodeName(path);
    // On failure avformat_open_input frees the context itself, so no close follows.
    const int opened = avformat_open_input(&ctx, url.constData(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0)
        return tracks;
    // Renewed so the stream analysis gets its own thirty seconds.
    deadline = Clock::now() + std::chrono::seconds(30);
    if (avformat_find_stream_info(ctx, nullptr) >= 0) {
        tracks.readable = true;
        tracks.durationMs = ctx->duration > 0 ? ctx->duration / 1000 : 0;
        for (unsigned i = 0; i < ctx->nb_streams; ++i) {
            const AVStream* s = ctx->streams[i];
            const AVCodecParameters* par = s->codecpar;
            SourceStream stream;
            // The index counts every stream of the file, video included, so audio indices can skip
            // numbers.
            stream.index = int(i);
            stream.codec = QString::fromLatin1(avcodec_get_name(par->codec_id));
            stream.language = LanguageCode(Tag(s->metadata, "language"));
            stream.title = Tag(s->metadata, "title");
            stream.isDefault = (s->disposition & AV_DISPOSITION_DEFAULT) != 0;
            stream.forced = (s->disposition & AV_DISPOSITION_FORCED) != 0;
            if (par->codec_type == AVMEDIA_TYPE_AUDIO) {
                // A stream we cannot decode (no decoder, or nothing known of its samples).
                stream.usable = avcodec_find_decoder(par->codec_id) != nullptr && par->codec_id != AV_CODEC_ID_NONE;
                tracks.audio.push_back(stream);
            } else if (par->codec_type == AVMEDIA_TYPE_SUBTITLE) {
                const AVCodecDescriptor* d = avcodec_descriptor_get(par->codec_id);
                // Picture subtitles have no text property: they are still listed, but not usable.
                stream.usable = d && (d->props & AV_CODEC_PROP_TEXT_SUB) != 0;
                tracks.subtitles.push_back(stream);
            }
        }
    }
    avformat_close_input(&ctx);
    return tracks;
}

// Unusable streams are skipped without taking one of the eight places.
std::vector<int> DefaultAudioStreams(const SourceTracks& tracks) {
    std::vector<int> streams;
    for (const SourceStream& s : tracks.audio)
        if (s.usable && int(streams.size()) < kDvdMaxAudioTracks)
            streams.push_back(s.index);
    return streams;
}
