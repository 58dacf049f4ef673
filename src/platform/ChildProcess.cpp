/*
 * Starts, watches and ends console child processes with fork and execve. Start resolves the
 * program, builds argv and the environment, and opens the pipes, all before forking. A
 * close-on-exec report pipe carries errno back when chdir or exec fails, so a failed start is
 * known before Start returns. Run then polls the output pipe together with the cancel token's
 * descriptor, hands chunks to the callback and reaps the child, while Stop and Kill end it through
 * its process group. A started child stays in the child-group table until it is reaped;
 * StartDetached double-forks a program that this process never reaps.
 */
#include "platform/ChildProcess.h"

#include "platform/ChildGroups.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

// Setting the descriptor to -1 makes a second close a no-op, which the fail paths and CloseFds
// rely on when they pass over ends already closed.
void CloseFd(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

// Moves a descriptor to 3 or above (close-on-exec), so that dup2 onto 0..2 in the child can
// never overwrite another pipe end.
bool RaiseFd(int& fd) {
    // Only 0, 1 and 2 are moved; if the duplicate fails the original stays open and the caller
    // closes it.
    if (fd > 2)
        return true;
    const int raised = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    if (raised < 0)
        return false;
    ::close(fd);
    fd = raised;
    return true;
}

// Both ends are close-on-exec, so only what the child dup2s or re-flags survives exec; on failure
// both ends are -1 and errno is that of the failing call.
bool MakePipe(int fds[2]) {
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return false;
    if (!RaiseFd(fds[0]) || !RaiseFd(fds[1])) {
        const int error = errno;
        CloseFd(fds[0]);
        CloseFd(fds[1]);
        errno = error;
        return false;
    }
    return true;
}

// In the forked child: only async-signal-safe calls until exec. `keep` is sorted, each > 2.
void CloseOtherDescriptors(const std::vector<int>& keep) {
    // Closes each gap between kept descriptors. Example: keep {5, 9} closes 3..4, then 6..8, then
    // 10 upward; a kept descriptor equal to `from` closes nothing before it.
    unsigned from = 3;
    for (int fd : keep) {
        if (static_cast<unsigned>(fd) > from)
            ::syscall(SYS_close_range, from, static_cast<unsigned>(fd - 1), 0u);
        from = static_cast<unsigned>(fd) + 1;
    }
    ::syscall(SYS_close_range, from, ~0u, 0u);
}

// Only a regular file with execute permission counts, so a directory of the same name on PATH is
// skipped.
bool IsExecutableFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// A name without a slash is looked up on PATH (before fork: no allocation in the child).
std::string ResolveProgram(const std::string& name) {
    // An empty name or one containing a slash is used as given.
    if (name.empty() || name.find('/') != std::string::npos)
        return name;
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        const auto colon = rest.find(':');
        std::string dir(rest.substr(0, colon));
        // An empty PATH entry (a leading, trailing or doubled colon) stands for the current
        // folder.
        if (dir.empty())
            dir = ".";
        const std::string candidate = dir + "/" + name;
        if (IsExecutableFile(candidate))
            return candidate;
        if (colon == std::string_view::npos)
            break;
        rest.remove_prefix(colon + 1);
    }
    return name; // exec reports ENOENT
}

// Copies this process's environment, leaving out each entry whose name appears in `extra`, then
// appends the extra pairs. Example: extra {LANG, C} drops LANG=en and adds LANG=C at the end,
// while LANGUAGE=x stays because the character after the name is not '='.
std::vector<std::string> BuildEnvironment(const std::vector<std::pair<std::string, std::string>>& extra) {
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) {
        const std::string_view entry(*e);
        bool replaced = false;
        for (const auto& [name, value] : extra)
            if (entry.size() > name.size() && entry.substr(0, name.size()) == name && entry[name.size()] == '=')
                replaced = true;
        if (!replaced)
            env.emplace_back(entry);
    }
    for (const auto& [name, value] : extra)
        env.push_back(name + "=" + value);
    return env;
}

// Retries after a signal interruption and carries on after short writes; any other error or a
// zero-length write gives up silently.
void WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

// Milliseconds left for poll, clamped at 0 once the deadline has passed.
int MsLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
}

} // namespace

// ---- ChildProcess ---------------------------------------------------------------------------

ChildProcess::~ChildProcess() {
    // Kill also reaps, so neither a running group nor a zombie outlives the object.
    Kill();
}

bool ChildProcess::Start(const ChildLaunch& launch) {
    // A previous child is killed and reaped first, so one object holds at most one child.
    Kill();
    m_launch = launch;
    // A zero-size read returns 0 and Run would take it for the end of the output, so the chunk
    // size is raised to 1.
    if (m_launch.chunkSize == 0)
        m_launch.chunkSize = 1;
    m_haveStatus = false;
    m_status = 0;
    if (launch.argv.empty()) {
        errno = ENOENT;
        return false;
    }
    // Everything the child needs is prepared before fork.
    const std::string program = ResolveProgram(launch.argv[0]);
    // argv and envp point into `launch` and envStorage, which live through fork, so the child uses
    // them without allocating.
    std::vector<char*> argv;
    for (const std::string& a : launch.argv)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const std::vector<std::string> envStorage = BuildEnvironment(launch.env);
    std::vector<char*> envp;
    for (const std::string& e : envStorage)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    const char* workdir = launch.workdir.empty() ? nullptr : launch.workdir.c_str();
    // Passed descriptors must lie above 2, or the child's dup2 onto 0..2 would replace them; this
    // is checked before any pipe exists, so nothing needs closing.
    for (int fd : launch.passFds)
        if (fd <= 2) {
            errno = EBADF;
            return false;
        }

    int output[2] = {-1, -1};
    int input[2] = {-1, -1};
    int report[2] = {-1, -1}; // the child writes errno here when chdir or exec fails
    // Closes every pipe end still open while keeping the errno of the call that failed; ends never
    // opened are -1 and skipped.
    const auto fail = [&]() {
        const int error = errno;
        for (int* fd : {&output[0], &output[1], &input[0], &input[1], &report[0], &report[1]})
            CloseFd(*fd);
        errno = error;
        return false;
    };
    // With a caller-given standard input no input pipe is made, so m_input ends up -1.
    const bool ownInput = launch.stdinFd < 0;
    if (!MakePipe(output) || (ownInput && !MakePipe(input)) || !MakePipe(report))
        return fail();
    // The caller's descriptors are first moved to numbers no dup2 below can overwrite.
    int stdinFd = -1;
    int stdoutFd = -1;
    // The caller's descriptors are duplicated, not moved: the caller keeps and closes its own, and
    // these copies at 3 or above are closed here after fork.
    const auto raiseCopy = [](int fd) { return fd < 0 ? -1 : ::fcntl(fd, F_DUPFD_CLOEXEC, 3); };
    stdinFd = raiseCopy(launch.stdinFd);
    stdoutFd = raiseCopy(launch.stdoutFd);
    const auto closeCopies = [&] {
        CloseFd(stdinFd);
        CloseFd(stdoutFd);
    };
    // A failed duplicate of a given descriptor aborts the start with its errno.
    if ((launch.stdinFd >= 0 && stdinFd < 0) || (launch.stdoutFd >= 0 && stdoutFd < 0)) {
        const int error = errno;
        closeCopies();
        errno = error;
        return fail();
    }
    // The child keeps the passed descriptors and the report write end; sorting and removing
    // duplicates is what CloseOtherDescriptors needs to close the gaps between them.
    std::vector<int> keep = launch.passFds;
    keep.push_back(report[1]);
    std::sort(keep.begin(), keep.end());
    keep.erase(std::unique(keep.begin(), keep.end()), keep.end());
    const std::vector<int>& passFds = launch.passFds;

    // Taken before fork so the child can tell whether this process had already ended before its
    // death signal was armed.
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(127);
        // The child inherits the signal mask and ignored dispositions, and exec keeps them, so
        // they are reset to defaults here.
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        for (int s : {SIGPIPE, SIGTERM, SIGINT, SIGHUP, SIGQUIT})
            ::signal(s, SIG_DFL);
        ::dup2(ownInput ? input[0] : stdinFd, 0);
        ::dup2(stdoutFd >= 0 ? stdoutFd : output[1], 1);
        ::dup2(output[1], 2);
        // The passed descriptors already sit at their own numbers because each is above 2; only
        // their close-on-exec flag is cleared.
        for (int fd : passFds)
            ::fcntl(fd, F_SETFD, 0); // stays open across exec, under its own number
        CloseOtherDescriptors(keep);
        // A failed chdir skips exec; either errno is written to the report pipe that the parent is
        // reading.
        int error = 0;
        if (workdir && ::chdir(workdir) != 0)
            error = errno;
        if (error == 0) {
            ::execve(program.c_str(), argv.data(), envp.data());
            error = errno;
        }
        [[maybe_unused]] ssize_t written = ::write(report[1], &error, sizeof error);
        ::_exit(127);
    }
    // fork failed: nothing runs, so the copies and every pipe end are closed, keeping fork's
    // errno.
    if (pid < 0) {
        closeCopies();
        return fail();
    }
    closeCopies();
    ::setpgid(pid, pid); // also done by the child; whichever runs first wins
    // The parent's copy of the report write end must close, or the read below would never see end
    // of file after a successful exec.
    CloseFd(report[1]);
    // The child's ends of the output and input pipes are closed here, so end of file on the output
    // means the child and whatever it spawned have closed theirs.
    CloseFd(output[1]);
    CloseFd(input[0]);
    int childError = 0;
    ssize_t got;
    // Gets 0 bytes when exec succeeded (close-on-exec closed the write end), or the child's errno
    // when chdir or exec failed.
    do {
        got = ::read(report[0], &childError, sizeof childError);
    } while (got < 0 && errno == EINTR);
    CloseFd(report[0]);
    // A failed start: the child has exited with 127 and is reaped here so no zombie remains, and
    // errno becomes the child's.
    if (got == static_cast<ssize_t>(sizeof childError)) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        errno = childError;
        return fail();
    }
    // Only a started child is stored and registered; m_output and m_input are the parent's read
    // and write ends.
    m_pid = pid;
    RegisterChildGroup(pid);
    m_output = output[0];
    m_input = input[1];
    return true;
}

ChildResult ChildProcess::Run(const OutputCallback& onOutput, const CancelToken* cancel) {
    ChildResult result;
    // Run needs a started child; otherwise the result keeps End::FailedToStart with EINVAL.
    if (m_pid <= 0) {
        result.error = EINVAL;
        return result;
    }
    std::vector<char> buffer(m_launch.chunkSize);
    auto lastOutput = Clock::now();
    bool ended = false;
    try {
        while (!ended) {
            // Without a token the second entry is -1, which poll ignores.
            pollfd fds[2] = {{m_output, POLLIN, 0}, {cancel ? cancel->PollFd() : -1, POLLIN, 0}};
            // The wait is unbounded unless a silence limit is set; then it lasts only until that
            // limit has passed since the last chunk.
            int timeout = -1;
            if (m_launch.silenceLimitMs > 0)
                timeout = MsLeft(lastOutput + std::chrono::milliseconds(m_launch.silenceLimitMs));
            const int ready = ::poll(fds, 2, timeout);
            if (ready < 0) {
                if (errno == EINTR)
                    continue;
                break; // cannot wait: treated as the end of the output
            }
            // The token is checked before the output, so a raised token wins even while output
            // keeps coming.
            if (cancel && (fds[1].revents & POLLIN)) {
                Stop(cancel);
                result.end = ChildResult::End::Cancelled;
                return result;
            }
            // A timeout can come only from the silence limit, since the wait is otherwise
            // unbounded.
            if (ready == 0) {
                Stop(cancel);
                result.end = ChildResult::End::Silent;
                return result;
            }
            // POLLHUP and POLLERR also lead to a read, which returns 0 or an error and so ends the
            // loop.
            if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
                const ssize_t got = ::read(m_output, buffer.data(), buffer.size());
                if (got < 0 && errno == EINTR)
                    continue;
                if (got <= 0) {
                    ended = true;
                    // outputEnded is set only for a clean end of file, not for a read error.
                    result.outputEnded = got == 0;
                    break;
                }
                lastOutput = Clock::now();
                if (onOutput)
                    onOutput(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
            }
        }
    } catch (...) {
        // An exception from the callback kills and reaps the group before it passes on to the
        // caller.
        Kill();
        throw;
    }
    // The output has ended: the child normally exits at once. One that lingers with its
    // output closed is still subject to the cancel token and the silence limit.
    while (!Reap(0)) {
        pollfd p{cancel ? cancel->PollFd() : -1, POLLIN, 0};
        // Waits in 10 ms steps, so the token and the silence limit are checked between
        // non-blocking reap attempts.
        const int ready = ::poll(&p, 1, 10);
        if (ready > 0 && (p.revents & POLLIN)) {
            Stop(cancel);
            result.end = ChildResult::End::Cancelled;
            return result;
        }
        if (m_launch.silenceLimitMs > 0 &&
            Clock::now() - lastOutput > std::chrono::milliseconds(m_launch.silenceLimitMs)) {
            Stop(cancel);
            result.end = ChildResult::End::Silent;
            return result;
        }
    }
    CloseFds();
    if (m_haveStatus && WIFEXITED(m_status)) {
        result.end = ChildResult::End::Exited;
        result.exitCode = WEXITSTATUS(m_status);
    } else if (m_haveStatus && WIFSIGNALED(m_status)) {
        result.end = ChildResult::End::Signalled;
        result.signal = WTERMSIG(m_status);
    } else {
        result.end = ChildResult::End::Signalled; // reaped elsewhere: the status is lost
    }
    return result;
}

void ChildProcess::Stop(const CancelToken*) {
    if (m_pid <= 0)
        return;
    // The quit key is sent only when an input pipe exists; SIGPIPE is ignored meanwhile so a child
    // that closed its input cannot end this process, and the previous disposition is put back.
    if (m_launch.stopStyle == StopStyle::QuitKey && m_input >= 0) {
        const auto old = ::signal(SIGPIPE, SIG_IGN);
        WriteAll(m_input, "q");
        ::signal(SIGPIPE, old);
    }
    ::kill(-m_pid, SIGTERM);
    const auto deadline = Clock::now() + std::chrono::milliseconds(m_launch.graceMs);
    // Keep the pipe drained (a child blocked on a full pipe could not end) until it exits.
    const pid_t group = m_pid;
    char sink[4096];
    // Each pass tries a non-blocking reap, then waits up to 10 ms for output to discard; once the
    // output has reached end of file it sleeps 5 ms instead.
    while (!Reap(0)) {
        if (Clock::now() >= deadline) {
            // Kill sends SIGKILL to the group and waits for the child without a time limit.
            Kill();
            return;
        }
        pollfd p{m_output, POLLIN, 0};
        if (m_output >= 0 && ::poll(&p, 1, std::min(10, MsLeft(deadline))) > 0) {
            const ssize_t got = ::read(m_output, sink, sizeof sink);
            if (got == 0)
                CloseFd(m_output);
        } else if (m_output < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    // Helpers the child left behind belong to its group: they go with it. (The group id
    // cannot be reused while any member lives.)
    ::kill(-group, SIGKILL);
    CloseFds();
}

bool ChildProcess::Reap(int timeoutMs) {
    if (m_pid <= 0)
        return true;
    // A negative timeout blocks in waitpid; zero makes a single non-blocking attempt, as Run and
    // Stop use it.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    while (true) {
        int status = 0;
        const pid_t done = ::waitpid(m_pid, &status, timeoutMs < 0 ? 0 : WNOHANG);
        if (done == m_pid) {
            m_status = status;
            m_haveStatus = true;
            break;
        }
        if (done < 0) {
            if (errno == EINTR)
                continue;
            break; // reaped elsewhere
        }
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The group is forgotten and m_pid cleared whether or not a status was obtained; m_haveStatus
    // tells Run which case it was.
    UnregisterChildGroup(m_pid);
    m_pid = -1;
    return true;
}

void ChildProcess::Kill() {
    // Signals both the group and the child's own pid, then waits for the child without limit.
    if (m_pid > 0) {
        ::kill(-m_pid, SIGKILL);
        ::kill(m_pid, SIGKILL);
        Reap(-1);
    }
    CloseFds();
}

void ChildProcess::CloseFds() {
    CloseFd(m_output);
    CloseFd(m_input);
}

// The child object lives only for this call, so its destructor kills and reaps whatever Run leaves
// running.
ChildResult RunChild(const ChildLaunch& launch, const OutputCallback& onOutput, const CancelToken* cancel) {
    ChildProcess child;
    if (!child.Start(launch)) {
        ChildResult result;
        result.end = ChildResult::End::FailedToStart;
        result.error = errno;
        return result;
    }
    return child.Run(onOutput, cancel);
}

bool StartDetached(const std::vector<std::string>& argvIn) {
    if (argvIn.empty()) {
        errno = ENOENT;
        return false;
    }
    const std::string program = ResolveProgram(argvIn[0]);
    std::vector<char*> argv;
    for (const std::string& a : argvIn)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // Only the report pipe is made; it carries exec's errno from the grandchild.
    int report[2] = {-1, -1};
    if (!MakePipe(report))
        return false;
    // Built before fork so the grandchild allocates nothing.
    const std::vector<int> keep{report[1]};
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The middle child ends at once, so the program is nobody's child of ours.
        ::setsid();
        if (::fork() != 0)
            ::_exit(0);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        for (int s : {SIGPIPE, SIGTERM, SIGINT, SIGHUP, SIGQUIT})
            ::signal(s, SIG_DFL);
        // Standard streams go to /dev/null; if it cannot be opened they stay as inherited.
        const int null = ::open("/dev/null", O_RDWR);
        if (null >= 0) {
            ::dup2(null, 0);
            ::dup2(null, 1);
            ::dup2(null, 2);
        }
        CloseOtherDescriptors(keep);
        ::execve(program.c_str(), argv.data(), environ);
        const int error = errno;
        [[maybe_unused]] ssize_t written = ::write(report[1], &error, sizeof error);
        ::_exit(127);
    }
    // The parent closes its write end at once, so the read below ends when the grandchild execs or
    // exits.
    CloseFd(report[1]);
    if (pid < 0) {
        const int error = errno;
        CloseFd(report[0]);
        errno = error;
        return false;
    }
    int status = 0;
    // Waits only for the middle child, which exits at once; the grandchild is never waited on.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Zero bytes mean exec succeeded; a full int is the grandchild's errno.
    int childError = 0;
    ssize_t got;
    do {
        got = ::read(report[0], &childError, sizeof childError);
    } while (got < 0 && errno == EINTR);
    CloseFd(report[0]);
    if (got == static_cast<ssize_t>(sizeof childError)) {
        errno = childError;
        return false;
    }
    return true;
}

} // namespace platform
