/*
 * Readers and parsers for the crash handler's own /proc files, memory and clock. Each works in
 * caller buffers with plain system calls. ReadSmallFile fills the texts that ProcField,
 * ParseMemoryFigures and HasTracer scan. ReadOwnMemory uses the descriptor GatherEnvironment
 * opened. ToCivilTime turns epoch seconds into the report's date fields.
 */
#include "shell/CrashProcFiles.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace crash {

long ReadSmallFile(const char* path, char* buffer, std::size_t capacity) {
    if (capacity == 0)
        return -1;
    // Terminated first, so the buffer holds an empty string even when the open fails.
    buffer[0] = 0;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    std::size_t total = 0;
    while (total + 1 < capacity) {
        const ssize_t got = ::read(fd, buffer + total, capacity - 1 - total);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        total += static_cast<std::size_t>(got);
    }
    ::close(fd);
    buffer[total] = 0;
    return static_cast<long>(total);
}

long long ProcField(const char* text, const char* key) {
    const char* line = text;
    while (line && *line) {
        const char* k = key;
        const char* p = line;
        while (*k && *p == *k) {
            ++p;
            ++k;
        }
        // The key must start a line and be followed directly by ':', so "MemTotal" does not match
        // "MemTotalX:". The number stops at the first non-digit, so "16 kB" gives 16.
        if (*k == 0 && *p == ':') {
            ++p;
            while (*p == ' ' || *p == '\t')
                ++p;
            if (*p < '0' || *p > '9')
                return -1;
            long long value = 0;
            while (*p >= '0' && *p <= '9')
                value = value * 10 + (*p++ - '0');
            return value;
        }
        while (*line && *line != '\n')
            ++line;
        if (*line == '\n')
            ++line;
    }
    return -1;
}

bool ReadOwnMemory(int memFd, std::uintptr_t address, void* out, std::size_t size) {
    // The pread offset is a signed off_t, so address + size must stay within its range.
    if (memFd < 0 || address > static_cast<std::uintptr_t>(INT64_MAX) - size)
        return false;
    auto* dst = static_cast<char*>(out);
    std::size_t done = 0;
    while (done < size) {
        // Short reads continue where they stopped. An unmapped address makes pread fail, which
        // gives false instead of a fault.
        const ssize_t got = ::pread(memFd, dst + done, size - done, static_cast<off_t>(address + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

MemoryFigures ParseMemoryFigures(const char* meminfo, const char* status, std::uint64_t addressSpaceBytes) {
    // kb turns a missing field (-1) into 0. mb rounds up, so 1025 KiB gives 2.
    auto kb = [](long long value) { return value < 0 ? 0LL : value; };
    auto mb = [](long long kib) { return (kib + 1023) / 1024; }; // rounded up
    const long long total = kb(ProcField(meminfo, "MemTotal"));
    long long available = ProcField(meminfo, "MemAvailable");
    if (available < 0)
        available = kb(ProcField(meminfo, "MemFree"));
    const long long commitLimit = kb(ProcField(meminfo, "CommitLimit"));
    const long long committed = kb(ProcField(meminfo, "Committed_AS"));
    const long long used = kb(ProcField(status, "VmSize"));
    const long long space = static_cast<long long>(addressSpaceBytes / 1024);

    MemoryFigures m;
    // MemTotal 16000000 kB with 4000000 available gives 12000000 * 100 / 16000000 = 75 percent.
    m.loadPercent = total > 0 ? static_cast<int>((total - available) * 100 / total) : 0;
    m.physicalMb = mb(total);
    m.physicalFreeMb = mb(available);
    m.pagingMb = mb(commitLimit);
    m.pagingFreeMb = mb(commitLimit > committed ? commitLimit - committed : 0);
    m.addressSpaceMb = mb(space);
    m.addressSpaceFreeMb = mb(space > used ? space - used : 0);
    return m;
}

CivilTime ToCivilTime(long long seconds) {
    long long days = seconds / 86400;
    long long rest = seconds % 86400;
    // Division truncates toward zero, so a negative remainder is moved into the previous day: -1
    // gives 23:59:59 of day -1.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    // Days to a proleptic Gregorian date (eras of 400 years).
    const long long z = days + 719468;
    // Years counted from 1 March put the leap day last, and 146097 is the number of days in 400
    // Gregorian years. Day 0 gives z 719468, era 4, doe 135080, yoe 369, doy 306 and mp 10, hence
    // day 1, month 1 and year 369 + 1600 + 1 = 1970.
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    const int year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
    return {year,
            month,
            day,
            static_cast<int>(rest / 3600),
            static_cast<int>(rest / 60 % 60),
            static_cast<int>(rest % 60)};
}

bool HasTracer(const char* status) {
    // "TracerPid:\t0" or a missing line gives false.
    return ProcField(status, "TracerPid") > 0;
}

} // namespace crash
