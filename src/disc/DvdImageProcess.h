#pragma once
// One run of an authoring tool (dvdauthor, spumux) as a child process: argument vector,
// no shell, its own process group, standard error (and standard output unless it goes to a
// file) read through one pipe line by line.
//
// Thread contract: Run blocks the calling thread until the child has ended and been reaped.
// Stop may be called from any thread at any time; it ends the child's whole process group
// promptly (SIGTERM, then SIGKILL after a short grace), whether or not the child prints.
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <mutex>
#include <sys/types.h>

struct DvdToolRun {
    QStringList arguments;        // program first
    QStringList extraEnvironment; // "NAME=value" entries added to the inherited environment
    QString standardInput;        // file read as the child's standard input; empty: /dev/null
    QString standardOutput;       // file the child's standard output is written to (created
                                  // or truncated); empty: joined with standard error
};

enum class DvdToolEnd {
    Exited,     // ended by itself; see exitCode
    Stopped,    // ended by Stop
    StartFailed // could not be started (see error)
};

struct DvdToolResult {
    DvdToolEnd end = DvdToolEnd::StartFailed;
    int exitCode = -1; // the child's exit code, -1 when it died on a signal
    QString error;     // why it could not be started
};

class DvdImageProcess {
public:
    // Every line of output (CR and LF both end a line), without its end.
    using LineHandler = std::function<void(const QString& line)>;

    DvdToolResult Run(const DvdToolRun& run, const LineHandler& onLine);
    // Ends the running child (if any) and makes every later Run return Stopped at once.
    void Stop();
    bool StopRequested() const { return m_stop.load(); }

private:
    void KillGroup(pid_t group);

    std::atomic<bool> m_stop{false};
    std::mutex m_mutex; // guards m_group against the reaping in Run
    pid_t m_group = -1;  // process group of the running child, -1 when none
};
