/*
 * Runs one authoring program as a child process and reports how it ended. RunAuthoringTool opens
 * the standard input (an empty name means /dev/null) and the optional output file. It then builds
 * argv and the extra environment, and lets RunChild run the program while Lines cuts its output
 * into lines for the handler. The Fd holders close their descriptors on every return. RunChild's
 * ending is mapped onto DvdToolResult, and a signal counts as a stop only when the token has been
 * cancelled.
 */
#include "disc/AuthoringTool.h"

#include "platform/ChildProcess.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kGraceMs = 300; // between SIGTERM and SIGKILL after a stop

QString ErrnoText(const QString& what, int err) {
    return QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(std::strerror(err)));
}

// Splits output into lines at CR or LF.
class Lines {
public:
    explicit Lines(const AuthoringLineHandler& onLine) : m_onLine(onLine) {}
    // Bytes are kept until a CR or LF arrives, so a line split across chunks is delivered whole.
    // Empty lines, including the gap inside CRLF, are dropped. Example: "ab\r\ncd" then "e\n"
    // yields "ab" and then "cde".
    void Feed(std::string_view chunk) {
        m_pending.append(chunk.data(), qsizetype(chunk.size()));
        qsizetype start = 0;
        for (qsizetype i = 0; i < m_pending.size(); ++i) {
            if (m_pending[i] == '\n' || m_pending[i] == '\r') {
                if (i > start && m_onLine)
                    m_onLine(QString::fromLocal8Bit(m_pending.mid(start, i - start)));
                start = i + 1;
            }
        }
        m_pending.remove(0, start);
    }
    // A last line with no line ending is passed on once the output ends.
    void Finish() {
        if (!m_pending.isEmpty() && m_onLine)
            m_onLine(QString::fromLocal8Bit(m_pending));
        m_pending.clear();
    }

private:
    // This holds only a reference, so the handler must outlive the Lines object; both live inside
    // RunAuthoringTool.
    const AuthoringLineHandler& m_onLine;
    QByteArray m_pending;
};

// Closes its descriptor when it goes out of scope, so each early return below leaves nothing open.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

DvdToolResult RunAuthoringTool(const DvdToolRun& run, const AuthoringLineHandler& onLine,
                               const platform::CancelToken& cancel) {
    DvdToolResult result;
    // A token that is already cancelled ends the run as Stopped before any file is opened.
    if (cancel.IsCancelled()) {
        result.end = DvdToolEnd::Stopped;
        return result;
    }
    if (run.arguments.isEmpty()) {
        result.error = QStringLiteral("no program given");
        return result;
    }
    Fd input;
    Fd output;
    const QString inputPath = run.standardInput.isEmpty() ? QStringLiteral("/dev/null") : run.standardInput;
    // O_CLOEXEC keeps the descriptor from being inherited across exec on its own; the child
    // receives it through launch.stdinFd.
    input.fd = ::open(QFile::encodeName(inputPath).constData(), O_RDONLY | O_CLOEXEC);
    if (input.fd < 0) {
        result.error = ErrnoText(inputPath, errno);
        return result;
    }
    if (!run.standardOutput.isEmpty()) {
        // The output file is created or truncated with mode 0644 (subject to umask). O_NOFOLLOW
        // makes the open fail when the last path component is a symbolic link.
        output.fd = ::open(QFile::encodeName(run.standardOutput).constData(),
                           O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (output.fd < 0) {
            result.error = ErrnoText(run.standardOutput, errno);
            return result;
        }
    }
    platform::ChildLaunch launch;
    for (const QString& a : run.arguments)
        launch.argv.push_back(QFile::encodeName(a).toStdString());
    for (const QString& entry : run.extraEnvironment) {
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        // Entries with no '=' or starting with '=' are ignored; "A=b=c" sets A to "b=c".
        if (eq > 0)
            launch.env.emplace_back(entry.left(eq).toStdString(), QFile::encodeName(entry.mid(eq + 1)).toStdString());
    }
    launch.stdinFd = input.fd;
    launch.stdoutFd = output.fd;
    launch.graceMs = kGraceMs;
    Lines lines(onLine);
    const platform::ChildResult ended =
        platform::RunChild(launch, [&](std::string_view chunk) { lines.Feed(chunk); }, &cancel);
    lines.Finish();
    switch (ended.end) {
    case platform::ChildResult::End::FailedToStart:
        result.error = ErrnoText(run.arguments.first(), ended.error);
        break;
    case platform::ChildResult::End::Cancelled:
    // A Silent ending is treated as a stop, the same as a cancel.
    case platform::ChildResult::End::Silent:
        result.end = DvdToolEnd::Stopped;
        break;
    case platform::ChildResult::End::Exited:
        result.end = DvdToolEnd::Exited;
        result.exitCode = ended.exitCode;
        break;
    case platform::ChildResult::End::Signalled:
        // A signal becomes Stopped only if the token is cancelled by now. Otherwise it is reported
        // as Exited, with exitCode left at its default.
        result.end = cancel.IsCancelled() ? DvdToolEnd::Stopped : DvdToolEnd::Exited;
        break;
    }
    return result;
}
