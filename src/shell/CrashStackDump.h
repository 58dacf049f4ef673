#pragma once
// The raw memory lines of the crash report (the stack dump). Async-signal-safe.
#include "shell/CrashReportWriter.h"

#include <cstddef>
#include <cstdint>

namespace crash {

// Reads memory without faulting; false when the bytes cannot be read.
using MemoryReader = bool (*)(void* context, std::uintptr_t address, void* out, std::size_t size);

// The most the dump shows: 3,072 words of 32 bits.
constexpr std::size_t kStackDumpBytes = 12288;

// Writes the 32-bit words from `begin` up to `end` (at most kStackDumpBytes), four to a line:
// "0x<address>: " (16 hex digits), each word "%08x ", nine blanks for each word missing from
// the last line, the line's bytes as characters ('.' outside 32..126), CR LF. An unreadable
// word ends the dump with "Exception encountered during stack dump.".
void WriteMemoryDump(ReportWriter& out, MemoryReader read, void* context, std::uintptr_t begin,
                     std::uintptr_t end);

} // namespace crash
