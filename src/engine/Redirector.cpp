/*
 * Wraps one platform::ChildProcess run. Open builds the launch from the stored settings, starts
 * the child and pumps each output chunk into the virtual WriteStdOut until the run ends. It
 * records how the run ended in m_result and finishes through Close. Subclasses override
 * WriteStdOut and WriteStdError to receive the text, and GetChildExitCode reads m_result after the
 * run.
 */
#include "engine/Redirector.h"

#include "shell/Log.h"

#include <QFile>

#include <cerrno>

namespace {
constexpr std::string_view kChildEnded = "\r\n<TEST INFO>: Child process ended\r\n";
} // namespace

CRedirector::CRedirector() {
    WriteLog(L"CRedirector constructor");
}

CRedirector::~CRedirector() {
    CRedirector::Close();
}

void CRedirector::WriteStdOut(std::string_view) {}

void CRedirector::WriteStdError(std::string_view) {}

bool CRedirector::Open(const QString& commandLine, const QStringList& arguments) {
    WriteLog(L"CRedirector::Open -> %s", commandLine);
    Close();
    // Cleared so that LastEnd and GetChildExitCode never describe an earlier run.
    m_result = platform::ChildResult();

    platform::ChildLaunch launch;
    for (const QString& argument : arguments)
        launch.argv.push_back(QFile::encodeName(argument).toStdString());
    launch.stopStyle = m_stopStyle;
    launch.silenceLimitMs = m_silenceLimitMs;
    launch.chunkSize = 255;
    launch.passFds = m_passFds;
    WriteLog(L"CRedirector::LaunchChild - command line: %s", commandLine);
    if (!m_child.Start(launch)) {
        // errno is read at once, before logging and Close can change it, and is set back for the
        // caller before returning.
        const int error = errno;
        m_result.end = platform::ChildResult::End::FailedToStart;
        m_result.error = error;
        WriteStdError(logfmt::Format(L"Redirect console error: %x\r\n", error).left(39).toStdString());
        Close();
        errno = error;
        return false;
    }
    try {
        m_result = m_child.Run([this](std::string_view chunk) { WriteStdOut(chunk); }, m_cancel);
    } catch (...) {
        Close();
        throw;
    }
    switch (m_result.end) {
    case platform::ChildResult::End::Cancelled:
        WriteLog(L"CRedirector::Open - stopped on request");
        break;
    case platform::ChildResult::End::Silent:
        WriteLog(L"CRedirector::Open - no output for %d ms: the child was ended", m_silenceLimitMs);
        break;
    default:
        // The end marker is written only when the run reports that its output ended; a stop or a
        // silence limit never writes it.
        if (m_result.outputEnded)
            WriteStdOut(kChildEnded);
        break;
    }
    Close();
    return true;
}

bool CRedirector::GetChildExitCode(int& code) {
    // A positive pid means the child is still running, so no exit code exists yet.
    if (m_child.Pid() > 0 || m_result.end != platform::ChildResult::End::Exited)
        return false;
    code = m_result.exitCode;
    return true;
}

void CRedirector::Close() {
    WriteLog(L"CRedirector::Close - child process still running? close it.");
    if (m_child.Pid() > 0)
        WriteLog(L"CRedirector::Close - terminating process %d", m_child.Pid());
    m_child.Kill();
}
