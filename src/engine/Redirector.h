#pragma once
// Runs a console program as a child process with its standard output and standard error
// joined in one pipe and its standard input an open pipe, and hands everything it writes,
// in chunks of at most 255 bytes, to WriteStdOut until it ends.
//
// The child gets an argument vector (no shell). It runs in a process group of its own and
// is killed when the thread that started it dies, so it never outlives the program.
#include <QString>
#include <QStringList>

#include <string_view>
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
    pid_t ChildProcessId() const { return m_childProcess; }

protected:
    // The exit code of the child that ran last. False while it still runs, or when it
    // did not exit by itself (killed by a signal). When its output has ended, waits a
    // short while for it to exit.
    bool GetChildExitCode(int& code);

private:
    bool LaunchChild(const QString& commandLine, const QStringList& arguments, int output, int input);
    int RedirectStdout();
    int DrainPipe();
    bool ChildEnded(unsigned waitMs);
    bool ReapChild(int timeoutMs);
    void CloseHandles();

    unsigned m_waitTime = 100; // ms between two reads while the pipe is empty
    int m_childInput = -1;     // writing end of the child's standard input
    int m_childOutput = -1;    // reading end of the child's standard output and error
    pid_t m_childProcess = -1;
    bool m_reaped = false;
    int m_status = 0; // waitpid status of the reaped child
    bool m_haveStatus = false;
    bool m_outputEnded = false; // the child closed its end of the output pipe
};
