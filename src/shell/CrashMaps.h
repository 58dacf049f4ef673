#pragma once
// The mapped regions of this process, read line by line from /proc/self/maps with fixed
// buffers: async-signal-safe, for the crash handler.
#include <cstddef>
#include <cstdint>

namespace crash {

struct MapEntry {
    std::uintptr_t start = 0, end = 0;
    std::uint64_t offset = 0;
    bool readable = false;
    const char* path = ""; // points into the reader's line; "" for anonymous memory
};

// Parses one line of a maps file ("start-end perms offset dev inode   path"), terminating
// the path in place. False for a line that does not have that shape.
bool ParseMapsLine(char* line, MapEntry& entry);

class MapsReader {
public:
    // Opens /proc/self/maps, or `path` in tests.
    explicit MapsReader(const char* path = "/proc/self/maps");
    ~MapsReader();
    MapsReader(const MapsReader&) = delete;
    MapsReader& operator=(const MapsReader&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    // The next region; false at the end. The entry's path stays valid until the next call.
    bool Next(MapEntry& entry);

private:
    bool FillBuffer();

    int m_fd;
    std::size_t m_length = 0, m_position = 0;
    bool m_ended = false;
    char m_buffer[8192];
    char m_line[4352];
};

// The region holding `address`; false when none does. `path` receives its path.
bool FindMapping(std::uintptr_t address, MapEntry& entry, char* path, std::size_t capacity);

// The end of the stack that holds `stackPointer`: the end of its region, or, when the pointer
// lies in the gap just below a region (an overflowing stack), the end of that region.
// 0 when unknown.
std::uintptr_t StackTop(std::uintptr_t stackPointer);

} // namespace crash
