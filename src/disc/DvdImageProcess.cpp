/*
 * Runs one tool as a child through posix_spawnp in a process group of its own, with standard input
 * from a file or /dev/null and standard error (and standard output unless it goes to a file) sent
 * into one pipe that Run splits into lines. Run loops over poll on that pipe and, where the kernel
 * has one, a pidfd, then a non-blocking waitpid, so it notices the child's end or a stop within
 * one tick. Run and Stop share m_group under m_mutex: Run records the group as soon as the child
 * is spawned and clears it after reaping.
 */
#include "disc/DvdImageProcess.h"

#include "platform/ChildGroups.h"

#include <QByteArray>
#include <QProcessEnvironment>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Poll timeout; it also bounds how late a stop or, without a pidfd, the child's end is noticed.
constexpr int kPollMs = 100;
constexpr int kGraceMs = 1500; // between SIGTERM and SIGKILL after a stop

// 8-bit copies kept alive for the spawn call, with a null-terminated pointer array as argv and
// envp need.
struct CStrings {
    std::vector<QByteArray> storage;
    std::vector<char*> pointers;
    explicit CStrings(const QStringList& list) {
        for (const QString& s : list)
            storage.push_back(s.toLocal8Bit());
        for (QByteArray& b : storage)
            pointers.push_back(b.data());
        pointers.push_back(nullptr);
    }
};

// A descriptor that becomes readable when the child ends, so its end is seen at once
// rather than at the next poll tick; -1 where the kernel has none.
int OpenPidFd(pid_t pid) {
#ifdef SYS_pidfd_open
    // The descriptor is marked close-on-exec so that children spawned later do not inherit it.
    const long fd = ::syscall(SYS_pidfd_open, pid, 0);
    if (fd >= 0) {
        ::fcntl(int(fd), F_SETFD, FD_CLOEXEC);
        return int(fd);
    }
#endif
    return -1;
}

// Gives text such as "pipe: Too many open files".
QString ErrnoText(const char* what, int err) {
    return QStringLiteral("%1: %2").arg(QString::fromLatin1(what),
                                        QString::fromLocal8Bit(std::strerror(err)));
}

} // namespace

// A negative pid signals the whole group; without the check, -1 would become kill(1, …) and 0
// would signal the caller's own group.
void DvdImageProcess::KillGroup(pid_t group) {
    if (group > 0)
        ::kill(-group, SIGTERM);
}

void DvdImageProcess::Stop() {
    // The flag is set before the lock is taken, so a Run that spawns after this sees it under the
    // lock and kills at once.
    m_stop.store(true);
    std::lock_guard lock(m_mutex);
    KillGroup(m_group);
}

DvdToolResult DvdImageProcess::Run(const DvdToolRun& run, const LineHandler& onLine) {
    DvdToolResult result;
    // An earlier Stop makes every later Run return Stopped without spawning anything.
    if (m_stop.load()) {
        result.end = DvdToolEnd::Stopped;
        return result;
    }
    if (run.arguments.isEmpty()) {
        result.error = QStringLiteral("no program given");
        return result;
    }
    int fds[2];
    // Close-on-exec keeps both ends out of the child; the dup2 actions below give it the write end
    // as fd 1 and 2 without that flag.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        result.error = ErrnoText("pipe", errno);
        return result;
    }
    const int readEnd = fds[0];
    const int writeEnd = fds[1];

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Without an input file the child reads /dev/null, never the caller's standard input.
    const QByteArray input =
        run.standardInput.isEmpty() ? QByteArray("/dev/null") : run.standardInput.toLocal8Bit();
    const QByteArray output = run.standardOutput.toLocal8Bit();
    posix_spawn_file_actions_addopen(&actions, 0, input.constData(), O_RDONLY, 0);
    if (output.isEmpty())
        posix_spawn_file_actions_adddup2(&actions, writeEnd, 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, output.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, writeEnd, 2);

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    // These signals return to their default action in the child and its mask is emptied, so a
    // signal the caller ignores or blocks does not carry over through exec and Stop's SIGTERM
    // still works.
    for (int s : {SIGPIPE, SIGTERM, SIGINT, SIGHUP, SIGCHLD})
        sigaddset(&defaults, s);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    // Group 0 makes the child leader of a new group whose id is its pid, so -pid reaches it and
    // its descendants.
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& entry : run.extraEnvironment) {
        const int eq = entry.indexOf(QLatin1Char('='));
        // Entries without '=' or with an empty name are skipped; a name already inherited is
        // overwritten.
        if (eq > 0)
            env.insert(entry.left(eq), entry.mid(eq + 1));
    }
    CStrings argv(run.arguments);
    CStrings envp(env.toStringList());

    // A program name without a slash is looked up on PATH.
    pid_t pid = -1;
    int rc = 0;
    {
        // Spawning under the lock means Stop cannot signal between the spawn and m_group being
        // set; a stop that landed just before is caught by the check below.
        std::lock_guard lock(m_mutex);
        rc = ::posix_spawnp(&pid, argv.pointers[0], &actions, &attr, argv.pointers.data(),
                            envp.pointers.data());
        if (rc == 0) {
            m_group = pid;
            platform::RegisterChildGroup(pid);
            if (m_stop.load())
                KillGroup(pid);
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    ::close(writeEnd);
    if (rc != 0) {
        ::close(readEnd);
        // posix_spawnp returns the error number itself rather than setting errno.
        result.error = ErrnoText(argv.pointers[0], rc);
        return result;
    }

    QByteArray pending;
    // Passes on each line ended by CR or LF, dropping empty ones so CRLF gives one line; an
    // unfinished tail waits unless all is set. Example: "a\r\nb" gives "a" and keeps "b"; with
    // all, "b" is passed too.
    auto flushLines = [&](bool all) {
        int start = 0;
        for (int i = 0; i < pending.size(); ++i) {
            if (pending[i] == '\n' || pending[i] == '\r') {
                if (i > start && onLine)
                    onLine(QString::fromLocal8Bit(pending.mid(start, i - start)));
                start = i + 1;
            }
        }
        pending.remove(0, start);
        if (all && !pending.isEmpty() && onLine)
            onLine(QString::fromLocal8Bit(pending));
        if (all)
            pending.clear();
    };

    // When this is -1, poll ignores that entry.
    const int ended = OpenPidFd(pid);
    auto stopStarted = std::chrono::steady_clock::time_point{};
    bool killed = false;
    bool outputOpen = true;
    int status = 0;
    bool reaped = false;
    while (!reaped) {
        // The first pass after a stop sends SIGTERM to the group and records the time; once
        // kGraceMs (1500 ms) has passed, SIGKILL is sent once.
        if (m_stop.load()) {
            const auto now = std::chrono::steady_clock::now();
            if (stopStarted == std::chrono::steady_clock::time_point{}) {
                stopStarted = now;
                ::kill(-pid, SIGTERM);
            } else if (!killed && now - stopStarted > std::chrono::milliseconds(kGraceMs)) {
                ::kill(-pid, SIGKILL);
                killed = true;
            }
        }
        pollfd p[2] = {{outputOpen ? readEnd : -1, POLLIN, 0}, {ended, POLLIN, 0}};
        // With the pipe closed and no pidfd, poll would have nothing to wait on, so a short sleep
        // keeps the waitpid loop from spinning.
        if (outputOpen || ended >= 0) {
            const int n = ::poll(p, 2, kPollMs);
            if (n > 0 && outputOpen && (p[0].revents & (POLLIN | POLLHUP | POLLERR))) {
                char buffer[4096];
                const ssize_t got = ::read(readEnd, buffer, sizeof buffer);
                if (got > 0) {
                    pending.append(buffer, static_cast<int>(got));
                    flushLines(false);
                } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
                    outputOpen = false;
                    flushLines(true);
                }
            }
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        const pid_t w = ::waitpid(pid, &status, WNOHANG);
        // ECHILD means there is no child left to wait for, so the loop ends instead of repeating
        // forever.
        if (w == pid || (w < 0 && errno == ECHILD)) {
            // Drain what the child left in the pipe before it ended.
            if (outputOpen) {
                char buffer[4096];
                ssize_t got;
                ::fcntl(readEnd, F_SETFL, O_NONBLOCK);
                while ((got = ::read(readEnd, buffer, sizeof buffer)) > 0)
                    pending.append(buffer, static_cast<int>(got));
                flushLines(true);
            }
            reaped = true;
        }
    }
    ::close(readEnd);
    if (ended >= 0)
        ::close(ended);
    {
        std::lock_guard lock(m_mutex);
        // Anything the tool may have left running in its group goes with it.
        ::kill(-pid, SIGKILL);
        m_group = -1;
        platform::UnregisterChildGroup(pid);
    }
    // A stop requested while the child was running gives Stopped even if the child then exited by
    // itself.
    if (m_stop.load()) {
        result.end = DvdToolEnd::Stopped;
        return result;
    }
    result.end = DvdToolEnd::Exited;
    // Death by a signal gives -1.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}
