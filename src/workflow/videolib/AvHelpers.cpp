/*
 * Turns FFmpeg error codes into text, takes frame references and quiets the library's logging, for
 * the other files.
 */
#include "workflow/videolib/AvHelpers.h"

extern "C" {
#include <libavutil/error.h>
#include <libavutil/log.h>
}

#include <mutex>

namespace videolib::av {

QString ErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

QString Describe(const char* what, int code) {
    return QString::fromUtf8(what) + QStringLiteral(": ") + ErrorText(code);
}

AVFrame* RefFrame(const AVFrame* src) {
    AVFrame* f = av_frame_alloc();
    // av_frame_free nulls f, so a failed reference returns null.
    if (f && av_frame_ref(f, src) < 0)
        av_frame_free(&f);
    return f;
}

void QuietLibav() {
    static std::once_flag once;
    std::call_once(once, [] {
        // This only lowers verbosity, so a quieter level set earlier stays.
        if (av_log_get_level() > AV_LOG_ERROR)
            av_log_set_level(AV_LOG_ERROR);
    });
}

} // namespace videolib::av
