#include "engine/FfmpegProcess.h"

#include "engine/EncoderLocation.h"
#include "engine/EngineExceptions.h"
#include "engine/StopFlag.h"
#include "shell/Log.h"

#include <algorithm>

FfmpegProcess::FfmpegProcess(const QString& arguments, const QStringList& argumentList,
                             PingReceiver* receiver, double duration)
    : ProgressPinger(receiver), m_duration(duration) {
    WriteLog(L"FfmpegProcess constructor");
    const QString encoder = GetEncoderPath();
    m_commandLine = logfmt::Format(L"\"%s\" %s", encoder, arguments);
    m_argv << encoder << argumentList;
}

bool FfmpegProcess::Start() {
    m_parser.Reset();
    m_succeeded = false;
    return Open(m_commandLine, m_argv);
}

void FfmpegProcess::WriteStdOut(std::string_view chunk) {
    if (StopFlag::Instance().Read())
        throw stop_by_user_exception();
    const double seconds = m_parser.Feed(chunk);
    if (seconds > 0 && m_duration > 0) {
        const double percent = std::min(seconds * 100.0 / m_duration, 1.0e6);
        Ping(static_cast<int>(percent));
    }
}

void FfmpegProcess::Close() {
    int code = 0;
    if (GetChildExitCode(code) && code == 0)
        m_succeeded = true;
    CRedirector::Close();
}
