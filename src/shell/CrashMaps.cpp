/*
 * Reads /proc/self/maps without allocation. MapsReader pulls the file through an 8 KiB buffer and
 * assembles one line at a time. ParseMapsLine splits that line in place. FindMapping and StackTop
 * each walk a fresh reader over the whole list. An entry's path points into the reader's line, so
 * it lasts only until the next call of Next.
 */
#include "shell/CrashMaps.h"

#include "shell/CrashReportWriter.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace crash {
namespace {

// Takes hex digits of either case up to the first other character and leaves p there. Returns
// false when there was no digit.
bool ParseHex(char*& p, std::uint64_t& value) {
    const char* begin = p;
    value = 0;
    for (;; ++p) {
        const char c = *p;
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            break;
        value = (value << 4) | static_cast<std::uint64_t>(digit);
    }
    return p != begin;
}

void SkipBlanks(char*& p) {
    while (*p == ' ' || *p == '\t')
        ++p;
}

void SkipField(char*& p) {
    while (*p && *p != ' ' && *p != '\t')
        ++p;
}

} // namespace

bool ParseMapsLine(char* line, MapEntry& entry) {
    char* p = line;
    std::uint64_t start, end, offset;
    // "7f00-7f10 r-xp 00000000 08:01 1234 /lib/x.so" gives start 0x7f00 and end 0x7f10. A '-' must
    // come between them and a blank after end.
    if (!ParseHex(p, start) || *p++ != '-' || !ParseHex(p, end) || *p != ' ')
        return false;
    SkipBlanks(p);
    entry.readable = *p == 'r';
    SkipField(p); // permissions
    SkipBlanks(p);
    if (!ParseHex(p, offset))
        return false;
    SkipBlanks(p);
    SkipField(p); // device
    SkipBlanks(p);
    SkipField(p); // inode
    SkipBlanks(p);
    char* path = p;
    while (*p && *p != '\n')
        ++p;
    *p = 0;
    entry.start = static_cast<std::uintptr_t>(start);
    entry.end = static_cast<std::uintptr_t>(end);
    entry.offset = offset;
    entry.path = path;
    return end > start;
}

MapsReader::MapsReader(const char* path) : m_fd(::open(path, O_RDONLY | O_CLOEXEC)) {}

MapsReader::~MapsReader() {
    if (m_fd >= 0)
        ::close(m_fd);
}

bool MapsReader::FillBuffer() {
    if (m_ended || m_fd < 0)
        return false;
    while (true) {
        const ssize_t got = ::read(m_fd, m_buffer, sizeof m_buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            m_ended = true;
            return false;
        }
        m_length = static_cast<std::size_t>(got);
        m_position = 0;
        return true;
    }
}

bool MapsReader::Next(MapEntry& entry) {
    while (true) {
        std::size_t n = 0;
        bool gotAny = false;
        bool complete = false;
        while (!complete) {
            // Characters are taken across buffer refills until '\n'. Those past the line buffer's
            // room are consumed but dropped.
            if (m_position == m_length && !FillBuffer())
                break;
            gotAny = true;
            const char c = m_buffer[m_position++];
            if (c == '\n')
                complete = true;
            else if (n + 1 < sizeof m_line)
                m_line[n++] = c; // an over-long path is cut; the line is still usable
        }
        if (!gotAny)
            return false;
        m_line[n] = 0;
        if (ParseMapsLine(m_line, entry))
            return true;
        // A line that fails to parse is skipped when it ended in '\n'. A failing last line without
        // one ends the walk.
        if (!complete)
            return false;
    }
}

bool FindMapping(std::uintptr_t address, MapEntry& entry, char* path, std::size_t capacity) {
    MapsReader maps;
    MapEntry e;
    while (maps.Next(e)) {
        if (address >= e.start && address < e.end) {
            entry = e;
            // Copied because e.path points into the reader, which is gone once this returns.
            CopyText(path, capacity, e.path);
            entry.path = path;
            return true;
        }
    }
    return false;
}

std::uintptr_t StackTop(std::uintptr_t stackPointer) {
    // The gap the kernel keeps below a growing stack, and more than any guard page.
    constexpr std::uintptr_t kGuardGap = 1u << 20;
    MapsReader maps;
    MapEntry e;
    std::uintptr_t guardEnd = 0; // the pointer lies in an unreadable guard region ending here
    while (maps.Next(e)) {
        // This depends on the regions coming in rising address order. The region after an
        // unreadable guard must start exactly at its end and be readable.
        if (guardEnd)
            return e.start == guardEnd && e.readable ? e.end : 0;
        if (stackPointer >= e.start && stackPointer < e.end) {
            if (e.readable)
                return e.end;
            guardEnd = e.end;
            continue;
        }
        // The first region above the pointer decides. For a readable region 4096 bytes above sp,
        // 4096 <= kGuardGap gives that region's end; 2 MiB above gives 0.
        if (stackPointer < e.start)
            return e.start - stackPointer <= kGuardGap && e.readable ? e.end : 0;
    }
    return 0;
}

} // namespace crash
