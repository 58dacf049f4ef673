/*
 * Probes a local media file with the FFmpeg libraries for what fitting a disc picture needs: the
 * shown aspect, field order, frame rate and chapter starts, plus a header-only chapter read and a
 * quick length. Each function opens the file through OpenLocalMediaInput, reads the context and
 * closes it before it returns. When the file cannot be opened it returns its empty value: default
 * facts, no chapters, or -1.
 */
#include "engine/SourcePicture.h"

#include "engine/EncodingParameters.h"
#include "engine/LocalMediaInput.h"

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/display.h>
}

SourceFacts ProbeSourceFacts(const QString& path) {
    SourceFacts facts;
    AVFormatContext* context = nullptr;
    if (OpenLocalMediaInput(&context, path) != 0)
        return facts;
    // Chapters are read even when the stream analysis fails, so the facts may hold chapters while
    // aspect, rate and field order stay 0.
    if (avformat_find_stream_info(context, nullptr) >= 0) {
        const int v = av_find_best_stream(context, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (v >= 0) {
            AVStream* st = context->streams[v];
            const AVCodecParameters* p = st->codecpar;
            AVRational sar = av_guess_sample_aspect_ratio(context, st, nullptr);
            if (sar.num <= 0 || sar.den <= 0)
                sar = {1, 1};
            // The order the fields are shown in (the first letter is the field coded first).
            switch (p->field_order) {
            case AV_FIELD_TT:
            case AV_FIELD_BT: facts.fieldOrder = kTopFieldFirst; break;
            case AV_FIELD_BB:
            case AV_FIELD_TB: facts.fieldOrder = kBottomFieldFirst; break;
            default: break;
            }
            // The average rate is preferred, and the base rate is used only when the average is
            // unknown; 30000/1001 gives 29.97.
            const AVRational rate = st->avg_frame_rate.num > 0 ? st->avg_frame_rate : st->r_frame_rate;
            if (rate.num > 0 && rate.den > 0)
                facts.frameRate = av_q2d(rate);
            if (p->width > 0 && p->height > 0) {
                // Stored width times sample aspect over height: 720x576 with 16:15 gives 768 / 576
                // = 1.333.
                facts.displayAspect = double(p->width) * av_q2d(sar) / p->height;
                // A picture stored on its side is shown turned (the encoder turns it too).
                if (const uint8_t* m = av_stream_get_side_data(st, AV_PKT_DATA_DISPLAYMATRIX, nullptr)) {
                    const double turn = std::fabs(av_display_rotation_get(reinterpret_cast<const int32_t*>(m)));
                    // The absolute angle makes -90 count as 90; within one degree of 90 or 270 the
                    // aspect flips, so 1.778 becomes 0.5625.
                    if (std::fabs(turn - 90) < 1 || std::fabs(turn - 270) < 1)
                        facts.displayAspect = 1 / facts.displayAspect;
                }
            }
        }
    }
    for (unsigned i = 0; i < context->nb_chapters; ++i) {
        const AVChapter* c = context->chapters[i];
        // Start times are in the chapter's time base, clamped at zero, and then sorted because the
        // container may list them in any order: 90000 at 1/90000 is 1 second.
        facts.chapterStarts.push_back(std::max(0.0, double(c->start) * av_q2d(c->time_base)));
    }
    std::sort(facts.chapterStarts.begin(), facts.chapterStarts.end());
    avformat_close_input(&context);
    return facts;
}

std::vector<double> ProbeChapterStarts(const QString& path) {
    std::vector<double> starts;
    AVFormatContext* context = nullptr;
    if (OpenLocalMediaInput(&context, path) != 0)
        return starts;
    for (unsigned i = 0; i < context->nb_chapters; ++i) {
        const AVChapter* c = context->chapters[i];
        starts.push_back(std::max(0.0, double(c->start) * av_q2d(c->time_base)));
    }
    std::sort(starts.begin(), starts.end());
    avformat_close_input(&context);
    return starts;
}

double QuickMediaSeconds(const QString& path) {
    AVFormatContext* context = nullptr;
    if (OpenLocalMediaInput(&context, path) != 0)
        return -1.0;
    double seconds = -1.0;
    // The duration is in AV_TIME_BASE units (microseconds): 5400000000 gives 5400 seconds.
    if (context->duration != AV_NOPTS_VALUE && context->duration > 0) {
        seconds = double(context->duration) / AV_TIME_BASE;
    } else {
        // An MPEG program stream names no length: a short analysis, then the length from the
        // timestamps at its start and its end.
        context->probesize = 1 << 20;
        context->max_analyze_duration = AV_TIME_BASE / 2;
        // After the brief analysis a zero duration is accepted as a length, unlike the header
        // path.
        if (avformat_find_stream_info(context, nullptr) >= 0 && context->duration != AV_NOPTS_VALUE &&
            context->duration >= 0)
            seconds = double(context->duration) / AV_TIME_BASE;
    }
    avformat_close_input(&context);
    return seconds;
}
