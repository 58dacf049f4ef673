#pragma once
// The text sink of the crash report: UTF-16LE characters gathered in a fixed buffer and
// written to a file descriptor with write(2). Allocates nothing and takes no locks, so it
// may run inside a signal handler.
//
// Text is written in pieces (normally one line each). Before every piece the buffer is
// written out once it holds more than kFlushThreshold characters, which leaves room for a
// piece of kPieceRoom characters; a longer piece is written out as it fills the buffer, so
// nothing is ever cut or overrun.
#include <cstddef>
#include <cstdint>

namespace crash {

// A number in hexadecimal, zero-padded to `digits` (lower case).
struct Hex {
    std::uint64_t value;
    int digits;
};

// A signed number in decimal, padded with blanks to `width` (on the right when `left`).
struct Dec {
    std::int64_t value;
    int width = 0;
    bool left = false;
};

class ReportWriter {
public:
    static constexpr std::size_t kCapacity = 81920;
    static constexpr std::size_t kPieceRoom = 1024;
    static constexpr std::size_t kFlushThreshold = kCapacity - kPieceRoom; // 80,896

    // Writes to `fd`; a negative descriptor makes every write a no-op.
    explicit ReportWriter(int fd) : m_fd(fd) {}
    ReportWriter(const ReportWriter&) = delete;
    ReportWriter& operator=(const ReportWriter&) = delete;

    // The byte-order mark, straight to the file.
    void WriteByteOrderMark();
    // Starts a piece of text: writes the buffer out when it is nearly full.
    ReportWriter& Piece();

    // UTF-8 text, decoded to UTF-16 (a malformed byte becomes U+FFFD).
    ReportWriter& operator<<(const char* utf8);
    ReportWriter& operator<<(char c);
    ReportWriter& operator<<(Hex h);
    ReportWriter& operator<<(Dec d);
    // At most `length` bytes of UTF-8 text (stops at a NUL).
    ReportWriter& Text(const char* utf8, std::size_t length);

    // Writes out what the buffer holds (all of it, retrying short writes).
    void Flush();
    std::size_t Buffered() const { return m_count; }

private:
    void Put(char16_t c);
    void WriteAll(const void* data, std::size_t bytes);

    int m_fd;
    std::size_t m_count = 0;
    char16_t m_buffer[kCapacity];
};

// Async-signal-safe text helpers for fixed buffers.
std::size_t TextLength(const char* text);
// Copies `text` into `out` (capacity bytes, always terminated); returns the copied length.
std::size_t CopyText(char* out, std::size_t capacity, const char* text);
// Appends `text` to the terminated text in `out`; returns the new length.
std::size_t AppendText(char* out, std::size_t capacity, const char* text);
// The part after the last '/'.
const char* BaseName(const char* path);

} // namespace crash
