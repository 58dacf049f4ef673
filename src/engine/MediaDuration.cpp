/*
 * Gives a file's duration in whole seconds, first from a remembered probe result and otherwise by
 * opening the file, analysing its streams and remembering what was found.
 */
#include "engine/MediaDuration.h"

#include "engine/LocalMediaInput.h"
#include "shell/Log.h"
#include "shell/ProbeMemo.h"


extern "C" {
#include <libavformat/avformat.h>
}

double ProbeDurationSeconds(const QString& path) {
    WriteLog(L"ProbeDurationSeconds %s", path);
    if (const auto known = ProbedDuration(path))
        return static_cast<double>(*known / 1000000);
    AVFormatContext* context = nullptr;
    if (OpenLocalMediaInput(&context, path) != 0) {
        WriteLog(L"ProbeDurationSeconds - cannot open %s", path);
        return 0;
    }
    double seconds = 0;
    if (avformat_find_stream_info(context, nullptr) >= 0) {
        const int64_t duration = context->duration; // AV_NOPTS_VALUE when unknown: negative
        seconds = static_cast<double>(duration / 1000000);
        RememberProbedDuration(path, duration);
    } else {
        WriteLog(L"ProbeDurationSeconds - no stream information in %s", path);
    }
    avformat_close_input(&context);
    return seconds;
}
