#pragma once
// Runs a console program as a child process with its standard output and standard error
// joined in one pipe and its standard input an open pipe, and hands everything it writes,
// in chunks of at most 255 bytes, to WriteStdOut until it ends.
//
// The child gets an argument vector (no shell). It runs in a process group of its own and
// is killed when the thread that started it dies, so it never outlives the program.
// A thin shell over platform::ChildProcess: a cancel token, when set, is polled together
// with the output, so a stop ends even a child that prints nothing.
#include "platform/ChildProcess.h"

#include <QString>
#include <QStringList>

#include <string_view>
#include <vector>
#include <sys/types.h>

class CRedirector {
public:
    CRedirector();
    virtual ~CRedirector();
    CRedirector(const CRedirector&) = delete;
    CRedirector& operator=(const CRedirector&) = delete;

    // Starts `arguments` (program path first) and reads its output until it ends.
    // `commandLine` is the text logged for it. True when the child was started and its
    // output read to the end; false when the pipes or the process could not be created
    // ("Redirect console error: %x\r\n" goes to WriteStdError). Exceptions thrown by
    // WriteStdOut pass through after the child has been terminated.
    bool Open(const QString& commandLine, const QStringList& arguments);

    // One raw chunk of the child's output; at the end "\r\n<TEST INFO>: Child process ended\r\n".
    virtual void WriteStdOut(std::string_view text);
    virtual void WriteStdError(std::string_view text);
    // Ends the child if it still runs (the whole process group is killed and reaped) and
    // releases the pipes. Safe to call again.
    virtual void Close();

    // The running child's process id, or -1.
    pid_t ChildProcessId() const { return m_child.Pid(); }

    // Settings of the next Open. The token (null: none) must outlive the run; raising it
    // ends the child (see platform::StopStyle) and Open returns true with LastEnd() ==
    // Cancelled. A silence limit of 0 means none; a child silent longer is ended (Silent).
    void SetCancelToken(const platform::CancelToken* token) { m_cancel = token; }
    void SetStopStyle(platform::StopStyle style) { m_stopStyle = style; }
    void SetSilenceLimit(int milliseconds) { m_silenceLimitMs = milliseconds; }
    // Descriptors handed to the child under their own numbers ("/dev/fd/N"); kept open by
    // the caller until Open returns.
    void SetPassFds(std::vector<int> fds) { m_passFds = std::move(fds); }
    // How the last child ended.
    platform::ChildResult::End LastEnd() const { return m_result.end; }

protected:
    // The exit code of the child that ran last. False while it still runs, when it did not
    // exit by itself (killed by a signal, stopped, silent too long) or could not start.
    bool GetChildExitCode(int& code);

private:
    platform::ChildProcess m_child;
    platform::ChildResult m_result;
    const platform::CancelToken* m_cancel = nullptr;
    platform::StopStyle m_stopStyle = platform::StopStyle::Terminate;
    int m_silenceLimitMs = 0;
    std::vector<int> m_passFds;
};
