#pragma once
// Facts about the program and the machine that the crash report needs but that cannot be
// gathered safely inside a signal handler (they need allocation, locks or name services).
// They are gathered once, when the reporter is installed, into fixed buffers.
#include <cstddef>

namespace crash {

constexpr std::size_t kPathCapacity = 4096;

struct Environment {
    char programName[256];              // the executable's file name without extension, or "Unknown"
    char executablePath[kPathCapacity]; // or "Unknown"
    char userName[256];                 // or "Unknown"
    char osName[256];                   // os-release's PRETTY_NAME, else the kernel's name
    char osVersion[256];                // the kernel release
    char osBuild[256];                  // the kernel's build text
    int processors;
    int processorType;
    long utcOffsetSeconds;            // of local time, at installation
    char dataHome[kPathCapacity];     // the XDG data home, without a trailing '/'
    char reportFolder[kPathCapacity]; // <data home>/<program>.INI/
    char reportPath[kPathCapacity];   // <report folder>ERRORLOG.TXT
    char senderPath[kPathCapacity];   // full path of the sender program, or empty
    int memFd;                        // /proc/self/mem, for reading memory without faulting
};

// Fills `env`. The sender is looked up beside the executable first, then on PATH; it must
// be an executable file.
void GatherEnvironment(Environment& env, const char* senderName, const char* programName = nullptr);

} // namespace crash
