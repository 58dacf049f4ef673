// A small program that links the crash reporter and then fails in the way its first argument
// names. With "log" as second argument it opens a diagnostic log first. It prints the facts
// the tests compare with the report on stdout (with write(2), as it is about to crash).
#include "platform/ChildGroups.h"
#include "shell/CrashReporter.h"
#include "shell/Log.h"

#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <stdexcept>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

static const bool g_crashReporter = InstallCrashReporter(CrashSender::StartProgram);

namespace {

void Say(const std::string& line) {
    const std::string text = line + "\n";
    [[maybe_unused]] ssize_t n = ::write(1, text.data(), text.size());
}

void NullWrite() {
    volatile std::uintptr_t nowhere = 0;
    *reinterpret_cast<volatile int*>(nowhere) = 1;
}

__attribute__((noinline)) int Recurse(int depth) {
    volatile char pad[512];
    pad[0] = static_cast<char>(depth);
    if (depth < 0) // never: keeps the recursion visible to the compiler as finite
        return 0;
    return Recurse(depth + 1) + pad[0];
}

// Descends `depth` frames of about 1 KiB each, then writes to address 0.
__attribute__((noinline)) int DeepThenNullWrite(int depth) {
    volatile char pad[1024];
    pad[0] = static_cast<char>(depth);
    if (depth == 0)
        NullWrite();
    else
        DeepThenNullWrite(depth - 1);
    return pad[0];
}

// Maps `count` small files that begin like ELF images: each becomes a module of the report.
void MapManyImages(int count) {
    const char* tmp = std::getenv("TMPDIR");
    const std::string dir = std::string(tmp ? tmp : "/tmp") + "/crash-images-" + std::to_string(::getpid());
    ::mkdir(dir.c_str(), 0700);
    for (int i = 0; i < count; ++i) {
        const std::string path = dir + "/image-" + std::to_string(i) + ".so";
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
        char page[4096] = {0x7F, 'E', 'L', 'F'};
        [[maybe_unused]] ssize_t n = ::write(fd, page, sizeof page);
        ::mmap(nullptr, sizeof page, PROT_READ, MAP_PRIVATE, fd, 0);
        ::close(fd);
    }
}

void* FaultOnThread(void*) {
    NullWrite();
    return nullptr;
}

// A thread whose stack is one mapping of its own between two guard pages: the test knows its
// top, and the fault happens close to it.
void CrashOnOwnStack() {
    const std::size_t page = 4096, size = 64 * 1024;
    auto* area =
        static_cast<char*>(::mmap(nullptr, size + 2 * page, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ::mprotect(area + page, size, PROT_READ | PROT_WRITE);
    char top[64];
    std::snprintf(top, sizeof top, "stack-top %016lx", reinterpret_cast<unsigned long>(area + page + size));
    Say(top);
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstack(&attr, area + page, size);
    pthread_t thread;
    pthread_create(&thread, &attr, FaultOnThread, nullptr);
    pthread_join(thread, nullptr);
}

void FaultInsideHandler() {
    NullWrite();
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (argc > 2 && std::strcmp(argv[2], "log") == 0) {
        const char* data = std::getenv("XDG_DATA_HOME");
        ::mkdir(data, 0700);
        OpenLog(QString::fromLocal8Bit(data ? data : "/tmp") + QStringLiteral("/crash_helper_log.txt"));
    }
    if (mode == "null-write")
        NullWrite();
    else if (mode == "divide") {
        volatile int zero = 0, seven = 7;
        volatile int result = seven / zero;
        (void)result;
    } else if (mode == "illegal")
        __builtin_trap();
    else if (mode == "abort")
        std::abort();
    else if (mode == "exception")
        throw std::runtime_error("the disc is full");
    else if (mode == "overflow")
        return Recurse(0);
    else if (mode == "nested") {
        SetCrashHandlerProbe(FaultInsideHandler);
        NullWrite();
    } else if (mode == "long") {
        MapManyImages(250);
        return DeepThenNullWrite(40);
    } else if (mode == "thread-stack")
        CrashOnOwnStack();
    else if (mode == "child") {
        // A long-running child in a process group of its own, registered as the program's
        // tools are: only the crash handler can stop it.
        const pid_t child = ::fork();
        if (child == 0) {
            ::setpgid(0, 0);
            ::execl("/bin/sleep", "sleep", "600", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::setpgid(child, child);
        platform::RegisterChildGroup(child);
        Say("child " + std::to_string(child));
        NullWrite();
    } else if (mode == "wait") {
        Say("waiting");
        ::pause();
    }
    return 3; // no fault happened
}
