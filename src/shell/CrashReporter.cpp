#include "shell/CrashReporter.h"

#include "platform/ChildGroups.h"
#include "shell/CrashCodes.h"
#include "shell/CrashEnvironment.h"
#include "shell/CrashProcFiles.h"
#include "shell/CrashReport.h"
#include "shell/Log.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <exception>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <typeinfo>
#include <unistd.h>

extern char** environ;

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGSYS};
constexpr int kCrashExitCode = 255; // the process's -1

crash::Environment g_env;
std::atomic<CrashSender> g_sender{CrashSender::StartProgram};
std::atomic<bool> g_installed{false};
std::atomic<pid_t> g_reportingThread{0};
std::atomic<void (*)()> g_probe{nullptr};

// Set by the terminate handler just before it aborts.
std::atomic<bool> g_cppPending{false};
char g_cppText[1024];

alignas(16) char g_alternateStack[256 * 1024];

// The log sent with the report; filled inside the handler.
char g_logPath[crash::kPathCapacity];

pid_t CurrentThread() {
    return static_cast<pid_t>(::syscall(SYS_gettid));
}

void WriteStderr(const char* text) {
    const std::size_t n = crash::TextLength(text);
    std::size_t done = 0;
    while (done < n) {
        const ssize_t w = ::write(2, text + done, n - done);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return;
        done += static_cast<std::size_t>(w);
    }
}

bool DebuggerAttached() {
    static char status[8192];
    return crash::ReadSmallFile("/proc/self/status", status, sizeof status) > 0 && crash::HasTracer(status);
}

// Writes the report; false when its file cannot be created.
bool WriteReportFile(const crash::Fault& fault) {
    if (!g_env.reportPath[0])
        return false;
    ::mkdir(g_env.dataHome, 0700);
    ::mkdir(g_env.reportFolder, 0700);
    const int fd =
        ::open(g_env.reportPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_SYNC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        WriteStderr("Error creating exception report\r\n");
        return false;
    }
    static crash::ReportWriter* writer = nullptr;
    alignas(crash::ReportWriter) static unsigned char storage[sizeof(crash::ReportWriter)];
    writer = new (storage) crash::ReportWriter(fd); // placement: no allocation
    writer->WriteByteOrderMark();
    crash::WriteReport(*writer, g_env, fault, g_probe.load());
    writer->Flush();
    ::close(fd);
    return true;
}

// Starts the sender with the program's name and the paths of the log and the report as its
// arguments. An argument vector reaches the program as it is: no quoting, no shell.
void StartSender() {
    if (!g_env.senderPath[0])
        return;
    char* argv[5];
    int n = 0;
    argv[n++] = const_cast<char*>(kCrashSenderName);
    argv[n++] = g_env.programName;
    if (g_logPath[0])
        argv[n++] = g_logPath;
    argv[n++] = g_env.reportPath;
    argv[n] = nullptr;
    const pid_t pid = ::_Fork(); // no fork handlers: safe in a signal handler
    if (pid != 0)
        return; // started, or failed: the process ends the same way
    ::setsid(); // its own session: it outlives this process and its terminal's signals
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::syscall(SYS_close_range, 3u, ~0u, 0u);
    ::execve(g_env.senderPath, argv, environ);
    ::_exit(127);
}

void OnFatalSignal(int signal, siginfo_t* info, void* context) {
    const pid_t self = CurrentThread();
    pid_t expected = 0;
    if (!g_reportingThread.compare_exchange_strong(expected, self)) {
        if (expected == self)
            ::_exit(kCrashExitCode); // a fault inside the handler
        while (true)
            ::pause(); // another thread is reporting; it ends the process
    }

    // No encoder or burning tool outlives the program.
    platform::SignalChildGroups(SIGKILL);

    const auto* uc = static_cast<const ucontext_t*>(context);
    crash::Fault fault;
    fault.context = uc;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    fault.time = now.tv_sec;
    const bool fromKernel = info && info->si_code > 0;
    const auto address = reinterpret_cast<std::uintptr_t>(info ? info->si_addr : nullptr);
    const std::uintptr_t sp = crash::StackPointer(uc);
    const bool nearStackPointer = address + 65536 >= sp && address <= sp + 65536;
    const bool cpp = signal == SIGABRT && g_cppPending.load();
    fault.code = crash::ExceptionCode(signal, info ? info->si_code : 0,
                                      signal == SIGSEGV && fromKernel && nearStackPointer, cpp);
    if (cpp)
        fault.cppException = g_cppText;
#if defined(__x86_64__) || defined(__i386__)
    if (signal == SIGSEGV && fromKernel && uc) {
        fault.accessKnown = true;
        fault.accessWrite = (uc->uc_mcontext.gregs[REG_ERR] & 2) != 0; // the page fault's write bit
        fault.accessAddress = address;
    }
#endif

    g_logPath[0] = 0;
    GetLogFilePath(g_logPath, sizeof g_logPath);

    if (WriteReportFile(fault)) {
        if (g_sender.load() == CrashSender::PrintPath) {
            WriteStderr(g_env.programName);
            WriteStderr(" crashed. Error report: ");
            WriteStderr(g_env.reportPath);
            WriteStderr("\n");
        } else if (!DebuggerAttached()) {
            StartSender();
        }
    }
    ::_exit(kCrashExitCode);
}

// An escaped C++ exception: note its type and text, then abort into the signal handler.
void OnTerminate() {
    g_cppText[0] = 0;
    if (std::type_info* type = abi::__cxa_current_exception_type()) {
        int status = -1;
        char* readable = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
        crash::CopyText(g_cppText, sizeof g_cppText, status == 0 && readable ? readable : type->name());
        std::free(readable);
        try {
            throw;
        } catch (const std::exception& e) {
            crash::AppendText(g_cppText, sizeof g_cppText, ": ");
            crash::AppendText(g_cppText, sizeof g_cppText, e.what());
        } catch (...) {
        }
        g_cppPending = true;
    }
    std::abort();
}

} // namespace

bool InstallCrashReporter(CrashSender sender, const char* programName) {
    g_sender = sender;
    if (g_installed.exchange(true))
        return true;
    crash::GatherEnvironment(g_env, kCrashSenderName, programName);

    stack_t alternate{};
    alternate.ss_sp = g_alternateStack;
    alternate.ss_size = sizeof g_alternateStack;
    bool ok = ::sigaltstack(&alternate, nullptr) == 0;

    struct sigaction action {};
    action.sa_sigaction = OnFatalSignal;
    // SA_NODEFER: a fault inside the handler re-enters it and ends the process at once.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    for (int signal : kFatalSignals)
        ok = ::sigaction(signal, &action, nullptr) == 0 && ok;
    std::set_terminate(OnTerminate);
    return ok;
}

void CrashIfRequested(const char* stage) {
    const char* wanted = std::getenv("TROVIK_CRASH_AT");
    if (!wanted || !stage || std::strcmp(wanted, stage) != 0)
        return;
    volatile std::uintptr_t nowhere = 0;
    *reinterpret_cast<volatile int*>(nowhere) = 1;
}

void SetCrashHandlerProbe(void (*probe)()) {
    g_probe = probe;
}
