#pragma once
// The text of the error report, written by the crash handler. Async-signal-safe.
#include "shell/CrashEnvironment.h"
#include "shell/CrashReportWriter.h"

#include <cstdint>
#include <ucontext.h>

namespace crash {

// What is known about one fault.
struct Fault {
    std::uint32_t code = 0;
    bool accessKnown = false; // the machine told whether a read or a write faulted, and where
    bool accessWrite = false;
    std::uintptr_t accessAddress = 0;
    const ucontext_t* context = nullptr; // registers at the fault
    const char* cppException = nullptr;  // "<type>: <what>" of an escaped C++ exception
    long long time = 0;                  // seconds since the epoch, UTC
};

// The instruction pointer, stack pointer and code segment of a register context.
std::uintptr_t InstructionPointer(const ucontext_t* context);
std::uintptr_t StackPointer(const ucontext_t* context);
unsigned CodeSegment(const ucontext_t* context);

// A time as "%d/%d/%d %02d:%02d:%02d" (month/day/year, local, seconds rounded down to even).
void WriteReportTime(ReportWriter& out, long long utcSeconds, long utcOffsetSeconds);

// Writes the whole report (after the byte-order mark) through `out`. `afterFirstLine`, when
// set, runs once the first lines are in the file (a seam for tests of faults in the handler).
void WriteReport(ReportWriter& out, const Environment& env, const Fault& fault, void (*afterFirstLine)());

} // namespace crash
