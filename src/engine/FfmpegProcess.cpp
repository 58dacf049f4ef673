/*
 * Runs the encoder as a child process and turns its status output into progress pings. The
 * constructor fixes the command line, stop style, cancel token and silence limit. Start runs the
 * child until it ends and throws on a cancelled end. Close reads the exit code into the success
 * flag.
 */
#include "engine/FfmpegProcess.h"

#include "engine/EncoderLocation.h"
#include "engine/EngineExceptions.h"
#include "shell/Log.h"

#include <algorithm>
#include <atomic>

namespace {
// Each constructor reads this value, so a new limit reaches only processes created afterwards.
std::atomic<int> g_silenceLimitMs{FfmpegProcess::kDefaultSilenceLimitMs};
} // namespace

void FfmpegProcess::SetSilenceLimit(int milliseconds) {
    g_silenceLimitMs = milliseconds;
}

FfmpegProcess::FfmpegProcess(const QString& arguments, const QStringList& argumentList,
                             PingReceiver* receiver, double duration, const platform::CancelToken* cancel)
    : ProgressPinger(receiver), m_duration(duration), m_cancel(cancel) {
    WriteLog(L"FfmpegProcess constructor");
    const QString encoder = GetEncoderPath();
    m_commandLine = logfmt::Format(L"\"%s\" %s", encoder, arguments);
    m_argv << encoder << argumentList;
    // 'q' lets the encoder finish the file it writes; SIGTERM follows for one that ignores it.
    SetStopStyle(platform::StopStyle::QuitKey);
    SetCancelToken(m_cancel);
    CRedirector::SetSilenceLimit(g_silenceLimitMs);
}

bool FfmpegProcess::Start() {
    // Resetting the parser and the flag lets the same object be started again.
    m_parser.Reset();
    m_succeeded = false;
    const bool started = Open(m_commandLine, m_argv);
    if (LastEnd() == platform::ChildResult::End::Cancelled)
        throw stop_by_user_exception();
    if (LastEnd() == platform::ChildResult::End::Silent)
        WriteLog(L"FfmpegProcess::Start - the encoder printed nothing for %d s: ended as failed",
                 g_silenceLimitMs / 1000);
    return started;
}

void FfmpegProcess::WriteStdOut(std::string_view chunk) {
    if (m_cancel && m_cancel->IsCancelled())
        throw stop_by_user_exception();
    const double seconds = m_parser.Feed(chunk);
    if (seconds > 0 && m_duration > 0) {
        // For example, with a duration of 100 s, share 0..50 and 60 s read, the result is 0 + 30 =
        // 30 %. Reading 250 s would give 125, which is capped to 50. The 1.0e6 bound keeps the
        // value in int range for the cast.
        double percent = m_shareFrom + std::min(seconds * m_shareSpan / m_duration, 1.0e6);
        if (m_shareFrom + m_shareSpan < 100) // a first pass never shows more than its share
            percent = std::min(percent, m_shareFrom + m_shareSpan);
        Ping(static_cast<int>(percent));
    }
}

void FfmpegProcess::Close() {
    int code = 0;
    // Success needs both a readable exit code and a code of 0; m_succeeded is set nowhere else.
    if (GetChildExitCode(code) && code == 0)
        m_succeeded = true;
    CRedirector::Close();
}
