#pragma once
// What the crash handler reads about its own process and machine while it runs: files under
// /proc, its own memory, the clock. Every function here is async-signal-safe (fixed buffers,
// open/read/pread/close, no allocation).
#include <cstddef>
#include <cstdint>
#include <sys/types.h>

namespace crash {

// Reads up to capacity - 1 bytes of a file and terminates them. -1 when it cannot be opened.
long ReadSmallFile(const char* path, char* buffer, std::size_t capacity);

// The number after "key:" at the start of a line of a /proc text ("TracerPid:\t123",
// "MemTotal:   16 kB"); -1 when the line is missing.
long long ProcField(const char* text, const char* key);

// Reads `size` bytes of this process's memory at `address` through /proc/self/mem
// (`memFd`), so that an unmapped or unreadable address gives false instead of a fault.
bool ReadOwnMemory(int memFd, std::uintptr_t address, void* out, std::size_t size);

// The memory lines of the report, in mebibytes rounded up.
struct MemoryFigures {
    int loadPercent = 0;
    long long physicalMb = 0, physicalFreeMb = 0;
    long long pagingMb = 0, pagingFreeMb = 0;
    long long addressSpaceMb = 0, addressSpaceFreeMb = 0;
};
// From the text of /proc/meminfo and /proc/self/status; `addressSpaceBytes` is the size of
// the user address space of this architecture.
MemoryFigures ParseMemoryFigures(const char* meminfo, const char* status, std::uint64_t addressSpaceBytes);

// Date and time of day from seconds since the epoch (already shifted to local time).
struct CivilTime {
    int year, month, day, hour, minute, second;
};
CivilTime ToCivilTime(long long seconds);

// True when the "TracerPid:" of a /proc status text names a tracer.
bool HasTracer(const char* status);

} // namespace crash
