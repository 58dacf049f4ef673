#include "engine/Redirector.h"

#include "shell/Log.h"

#include <QFile>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
// How long a child that closed its output may take to exit before it is killed.
constexpr int kExitGraceMs = 3000;
constexpr std::string_view kChildEnded = "\r\n<TEST INFO>: Child process ended\r\n";

void CloseFd(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

// Moves a descriptor to 3 or above (close-on-exec), so that dup2 onto 0..2 in the child
// can never overwrite another pipe end.
bool RaiseFd(int& fd) {
    if (fd > 2)
        return true;
    const int raised = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    if (raised < 0)
        return false;
    ::close(fd);
    fd = raised;
    return true;
}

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

// In the forked child: only async-signal-safe calls until exec.
void CloseOtherDescriptors(int keep) {
    if (keep > 3)
        ::syscall(SYS_close_range, 3u, static_cast<unsigned>(keep - 1), 0u);
    ::syscall(SYS_close_range, static_cast<unsigned>(keep + 1), ~0u, 0u);
}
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
    if (m_childProcess <= 0)
        m_haveStatus = false; // forget the exit code of an earlier child
    Close();

    int output[2] = {-1, -1};
    int input[2] = {-1, -1};
    const auto fail = [&]() {
        const int error = errno;
        WriteStdError(logfmt::Format(L"Redirect console error: %x\r\n", error).left(39).toStdString());
        CloseFd(output[0]);
        CloseFd(output[1]);
        CloseFd(input[0]);
        CloseFd(input[1]);
        Close();
        errno = error;
        return false;
    };
    if (!MakePipe(output) || !MakePipe(input))
        return fail();
    if (!LaunchChild(commandLine, arguments, output[1], input[0]))
        return fail();
    // Only the child holds the writing end now: the pipe breaks when it ends.
    CloseFd(output[1]);
    CloseFd(input[0]);
    m_childOutput = output[0];
    m_childInput = input[1];
    try {
        RedirectStdout();
    } catch (...) {
        Close();
        throw;
    }
    return true;
}

bool CRedirector::LaunchChild(const QString& commandLine, const QStringList& arguments, int output,
                              int input) {
    WriteLog(L"CRedirector::LaunchChild - command line: %s", commandLine);
    if (arguments.isEmpty()) {
        errno = ENOENT;
        return false;
    }
    // Everything the child needs is prepared before fork.
    std::vector<QByteArray> storage;
    storage.reserve(arguments.size());
    for (const QString& argument : arguments)
        storage.push_back(QFile::encodeName(argument));
    std::vector<char*> argv;
    for (QByteArray& argument : storage)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    int report[2] = {-1, -1}; // the child writes errno here when exec fails
    if (!MakePipe(report))
        return false;
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(127);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::signal(SIGPIPE, SIG_DFL);
        ::dup2(input, 0);
        ::dup2(output, 1);
        ::dup2(output, 2);
        CloseOtherDescriptors(report[1]);
        ::execv(argv[0], argv.data());
        const int error = errno;
        [[maybe_unused]] ssize_t written = ::write(report[1], &error, sizeof error);
        ::_exit(127);
    }
    const int forkError = errno;
    CloseFd(report[1]);
    if (pid < 0) {
        CloseFd(report[0]);
        errno = forkError;
        return false;
    }
    ::setpgid(pid, pid); // also done by the child; whichever runs first wins
    int childError = 0;
    ssize_t got;
    do {
        got = ::read(report[0], &childError, sizeof childError);
    } while (got < 0 && errno == EINTR);
    CloseFd(report[0]);
    if (got == static_cast<ssize_t>(sizeof childError)) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        errno = childError;
        return false;
    }
    m_childProcess = pid;
    m_reaped = false;
    m_haveStatus = false;
    m_status = 0;
    m_outputEnded = false;
    return true;
}

int CRedirector::RedirectStdout() {
    int result;
    while (true) {
        result = DrainPipe();
        if (result <= 0)
            break;
        if (ChildEnded(m_waitTime)) {
            result = DrainPipe();
            if (result > 0)
                result = 0;
            break;
        }
    }
    Close();
    return result;
}

int CRedirector::DrainPipe() {
    while (true) {
        pollfd p{m_childOutput, POLLIN, 0};
        const int ready = ::poll(&p, 1, 0);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (ready == 0)
            return 1; // still running, nothing to read
        if (p.revents & POLLIN) {
            char buffer[256];
            const ssize_t got = ::read(m_childOutput, buffer, 255);
            if (got < 0) {
                if (errno == EINTR)
                    continue;
                break;
            }
            if (got == 0) {
                m_outputEnded = true;
                WriteStdOut(kChildEnded);
                return 0;
            }
            buffer[got] = 0;
            WriteStdOut(std::string_view(buffer, static_cast<std::size_t>(got)));
            continue;
        }
        if (p.revents & POLLHUP) {
            m_outputEnded = true;
            WriteStdOut(kChildEnded);
            return 0;
        }
        break;
    }
    WriteStdError("Read stdout pipe error\r\n");
    return -1;
}

bool CRedirector::ChildEnded(unsigned waitMs) {
    // Output arriving ends the wait early; the child's end is checked after it.
    pollfd p{m_childOutput, POLLIN, 0};
    while (::poll(&p, 1, static_cast<int>(waitMs)) < 0 && errno == EINTR) {
    }
    return ReapChild(0);
}

bool CRedirector::ReapChild(int timeoutMs) {
    if (m_childProcess <= 0 || m_reaped)
        return true;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    while (true) {
        int status = 0;
        const pid_t done = ::waitpid(m_childProcess, &status, timeoutMs < 0 ? 0 : WNOHANG);
        if (done == m_childProcess) {
            m_reaped = true;
            m_status = status;
            m_haveStatus = true;
            return true;
        }
        if (done < 0) {
            if (errno == EINTR)
                continue;
            m_reaped = true; // reaped elsewhere: the status is lost
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

bool CRedirector::GetChildExitCode(int& code) {
    if (m_childProcess > 0 && !m_reaped)
        ReapChild(m_outputEnded ? kExitGraceMs : 0);
    if (!m_haveStatus || !WIFEXITED(m_status))
        return false;
    code = WEXITSTATUS(m_status);
    return true;
}

void CRedirector::Close() {
    WriteLog(L"CRedirector::Close - child process still running? close it.");
    if (m_childProcess > 0) {
        if (!ReapChild(m_outputEnded ? kExitGraceMs : 0)) {
            WriteLog(L"CRedirector::Close - terminating process %d", m_childProcess);
            ::kill(-m_childProcess, SIGKILL);
            ::kill(m_childProcess, SIGKILL);
            ReapChild(-1);
        }
        m_childProcess = -1;
    }
    CloseHandles();
}

void CRedirector::CloseHandles() {
    CloseFd(m_childInput);
    CloseFd(m_childOutput);
    m_outputEnded = false;
}
