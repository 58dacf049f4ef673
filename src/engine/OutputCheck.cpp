#include "engine/OutputCheck.h"

#include "engine/LocalMediaInput.h"
#include "shell/Log.h"


#include <algorithm>
#include <mutex>

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

bool HasKnownMediaStream(const AVFormatContext* context) {
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVCodecParameters* p = context->streams[i]->codecpar;
        if ((p->codec_type == AVMEDIA_TYPE_VIDEO || p->codec_type == AVMEDIA_TYPE_AUDIO) &&
            p->codec_id != AV_CODEC_ID_NONE)
            return true;
    }
    return false;
}

// The longest stream as its header gives it; -1 when no stream states its length.
double LongestStreamSeconds(const AVFormatContext* context) {
    double longest = -1;
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream* st = context->streams[i];
        if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
            longest = std::max(longest, double(st->duration) * av_q2d(st->time_base));
    }
    return longest;
}

} // namespace

MediaFacts ProbeMediaFacts(const QString& path) {
    // The library's notes about the files it reads are not for the user's terminal.
    static std::once_flag quiet;
    std::call_once(quiet, [] {
        if (av_log_get_level() > AV_LOG_ERROR)
            av_log_set_level(AV_LOG_ERROR);
    });
    MediaFacts facts;
    AVFormatContext* context = nullptr;
    if (OpenLocalMediaInput(&context, path) != 0) {
        WriteLog(L"ProbeMediaFacts - cannot open %s", path);
        return facts;
    }
    // A container whose header names its streams and their lengths (AVI, MP4, ...) is read
    // no further; others (MPEG program streams) are analysed.
    const double fromHeader = LongestStreamSeconds(context);
    if (HasKnownMediaStream(context) && fromHeader >= 0) {
        facts.readable = true;
        facts.seconds = fromHeader;
    } else if (avformat_find_stream_info(context, nullptr) >= 0) {
        facts.readable = HasKnownMediaStream(context);
        if (context->duration != AV_NOPTS_VALUE && context->duration >= 0)
            facts.seconds = double(context->duration) / AV_TIME_BASE;
    }
    avformat_close_input(&context);
    return facts;
}

bool IsClearlyShorter(double output, double source) {
    if (output < 0 || source <= 0)
        return false;
    const double missing = source - output;
    return missing > 2.0 && missing > 0.05 * source;
}

QString ShortOutputText(const QString& path, double outputSeconds, double sourceSeconds) {
    return QStringLiteral("\"%1\" is shorter than its source: %2 of %3 s; the source may be damaged")
        .arg(path)
        .arg(outputSeconds, 0, 'f', 1)
        .arg(sourceSeconds, 0, 'f', 1);
}
