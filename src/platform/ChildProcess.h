#pragma once
// Runs a console program as a child process: an argument vector (never a shell), an optional
// working folder and extra environment variables, standard output and standard error joined
// in one pipe, standard input an open pipe. The output is handed over in chunks as it comes.
// A descriptor the caller opened may stand in for standard input or standard output, and
// further descriptors may be handed over under their own numbers (for "/dev/fd/N"), so a
// child can write a file it never opens by name.
//
// A cancel token is polled together with the output, so a stop request ends even a child that
// prints nothing: its process group is asked to end (SIGTERM; for programs that finish their
// file on a key press, 'q' on standard input first) and killed after a short grace. A child
// that stays silent longer than the silence limit is ended the same way.
//
// The child runs in a process group of its own, registered with RegisterChildGroup while it
// runs (so a crash handler can stop it), and is killed when the thread that started it dies.
#include "platform/CancelToken.h"

#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace platform {

// How a running child is asked to end before it is killed.
enum class StopStyle {
    Terminate, // SIGTERM to the group
    QuitKey,   // 'q' on standard input, then SIGTERM to the group
};

struct ChildLaunch {
    std::vector<std::string> argv; // argv[0]: a path, or a name looked up on PATH
    std::string workdir;           // empty: this process's working folder
    std::vector<std::pair<std::string, std::string>> env; // added to (or replacing in) ours
    StopStyle stopStyle = StopStyle::Terminate;
    int graceMs = 2000;       // from the polite request to SIGKILL
    int silenceLimitMs = 0;   // 0: no limit; otherwise no output for this long ends the child
    std::size_t chunkSize = 4096; // largest chunk handed to the output callback (at least 1)
    // Descriptors of the caller, which keeps them open and closes them after Start. -1: the
    // default. stdinFd replaces the input pipe (QuitKey then falls back to SIGTERM); stdoutFd
    // takes standard output, the pipe then carries standard error alone.
    int stdinFd = -1;
    int stdoutFd = -1;
    // Handed to the child under the same numbers (each above 2), e.g. for "/dev/fd/N".
    std::vector<int> passFds;
};

struct ChildResult {
    enum class End {
        Exited,        // exitCode holds its exit status
        Signalled,     // ended by `signal` (not at our request)
        Cancelled,     // the cancel token was raised; the child was ended
        Silent,        // silent longer than the silence limit; the child was ended
        FailedToStart, // `error` holds the errno (pipe, fork, chdir or exec)
    };
    End end = End::FailedToStart;
    int exitCode = -1;
    int signal = 0;
    int error = 0;
    bool outputEnded = false; // the child closed its output (end of file seen)

    bool Succeeded() const { return end == End::Exited && exitCode == 0; }
};

// Receives each chunk of the joined output, on the thread that runs the child. An exception
// it throws ends the child (group killed and reaped) and passes out of Run.
using OutputCallback = std::function<void(std::string_view chunk)>;

// One child run. Not thread-safe: Start and Run on one thread; only the cancel token is
// raised from elsewhere. The destructor kills and reaps a child that still runs.
class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts the child. False with errno set when it could not be started (nothing runs then).
    bool Start(const ChildLaunch& launch);
    // Reads the output until the child ends (then reaps it), the token is raised, or the
    // silence limit passes. `cancel` may be null.
    ChildResult Run(const OutputCallback& onOutput, const CancelToken* cancel);
    // Kills the child's group at once and reaps the child. Safe to call again.
    void Kill();

    // The running child's pid (also its process group), or -1.
    pid_t Pid() const { return m_pid; }

private:
    void Stop(const CancelToken* cancel);
    bool Reap(int timeoutMs);
    void CloseFds();

    ChildLaunch m_launch;
    pid_t m_pid = -1;
    int m_output = -1;
    int m_input = -1;
    int m_status = 0;
    bool m_haveStatus = false;
};

// Start + Run in one call. On a start failure returns End::FailedToStart with the errno.
ChildResult RunChild(const ChildLaunch& launch, const OutputCallback& onOutput,
                     const CancelToken* cancel = nullptr);

// Starts a program that outlives this process (a mail program, a file manager): its own
// session, standard input and output on /dev/null, not watched, not killed with us. False
// with errno set when it could not be started.
bool StartDetached(const std::vector<std::string>& argv);

} // namespace platform
