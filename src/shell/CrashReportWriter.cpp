/*
 * Collects report text as UTF-16 code units in a fixed buffer and writes them out with write(2),
 * allocating nothing. Put is the single place characters enter the buffer; it flushes when the
 * buffer is full, while Piece flushes earlier, once the buffer is past the threshold. The
 * operators decode UTF-8 or format numbers into Put calls. The text helpers at the end work on
 * NUL-terminated char buffers of a fixed capacity.
 */
#include "shell/CrashReportWriter.h"

#include <cerrno>
#include <unistd.h>

namespace crash {

// Loops until every byte is written, advancing past short writes and retrying on EINTR. A negative
// descriptor makes every call do nothing.
void ReportWriter::WriteAll(const void* data, std::size_t bytes) {
    if (m_fd < 0)
        return;
    const char* p = static_cast<const char*>(data);
    while (bytes > 0) {
        const ssize_t done = ::write(m_fd, p, bytes);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return; // a failed write is not retried: the report goes on as far as it can
        p += done;
        bytes -= static_cast<std::size_t>(done);
    }
}

void ReportWriter::WriteByteOrderMark() {
    static const unsigned char bom[2] = {0xFF, 0xFE};
    WriteAll(bom, sizeof bom);
}

void ReportWriter::Flush() {
    // UTF-16LE: little-endian hosts write the buffer as it is.
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "little-endian host expected");
    WriteAll(m_buffer, m_count * sizeof(char16_t));
    m_count = 0;
}

ReportWriter& ReportWriter::Piece() {
    if (m_count > kFlushThreshold)
        Flush();
    return *this;
}

void ReportWriter::Put(char16_t c) {
    // Flushing exactly when full keeps m_count at or below kCapacity, so the store below never
    // overruns.
    if (m_count == kCapacity)
        Flush();
    m_buffer[m_count++] = c;
}

// Decodes a lead byte, then its continuation bytes. Example: C3 A9 gives cp = (0x03 << 6) | 0x29 =
// 0xE9. U+1F600 becomes 0xF600 after subtracting 0x10000, which is written as the surrogate pair
// D83D DE00.
ReportWriter& ReportWriter::Text(const char* s, std::size_t length) {
    const auto* p = reinterpret_cast<const unsigned char*>(s);
    const auto* end = p + length;
    while (p < end && *p) {
        const unsigned char lead = *p;
        std::uint32_t cp;
        int extra;
        if (lead < 0x80) {
            cp = lead;
            extra = 0;
        } else if ((lead & 0xE0) == 0xC0) {
            cp = lead & 0x1F;
            extra = 1;
        } else if ((lead & 0xF0) == 0xE0) {
            cp = lead & 0x0F;
            extra = 2;
        } else if ((lead & 0xF8) == 0xF0) {
            cp = lead & 0x07;
            extra = 3;
        } else {
            // A stray continuation byte, or a lead byte from F8 to FF, becomes one U+FFFD and uses
            // up only that byte.
            Put(0xFFFD);
            ++p;
            continue;
        }
        const unsigned char* q = p + 1;
        bool ok = true;
        for (int i = 0; i < extra; ++i, ++q) {
            if (q >= end || (*q & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (*q & 0x3F);
        }
        if (!ok || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            Put(0xFFFD);
            // If a continuation byte is missing, q stops on the bad byte, which is then decoded
            // again as a lead. So E2 41 gives U+FFFD followed by 'A'. A complete sequence that is
            // out of range or a surrogate is skipped whole.
            p = q > p + 1 ? q : p + 1;
            continue;
        }
        p = q;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            Put(static_cast<char16_t>(0xD800 + (cp >> 10)));
            Put(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            Put(static_cast<char16_t>(cp));
        }
    }
    return *this;
}

ReportWriter& ReportWriter::operator<<(const char* utf8) {
    // A null pointer writes nothing. The very large length leaves the NUL as the only stop.
    return utf8 ? Text(utf8, static_cast<std::size_t>(-1) / 2) : *this;
}

ReportWriter& ReportWriter::operator<<(char c) {
    // The byte is taken as Latin-1, not decoded as UTF-8.
    Put(static_cast<char16_t>(static_cast<unsigned char>(c)));
    return *this;
}

ReportWriter& ReportWriter::operator<<(Hex h) {
    char digits[16];
    int n = 0;
    std::uint64_t v = h.value;
    do {
        // Digits are produced least significant first and printed in reverse. The do-while makes
        // zero print "0". Example: 0x1a with 4 digits gives "001a". A value wider than `digits` is
        // not cut.
        digits[n++] = "0123456789abcdef"[v & 0xF];
        v >>= 4;
    } while (v && n < 16);
    for (int i = n; i < h.digits; ++i)
        Put(u'0');
    while (n > 0)
        Put(static_cast<char16_t>(digits[--n]));
    return *this;
}

ReportWriter& ReportWriter::operator<<(Dec d) {
    char digits[24];
    int n = 0;
    const bool negative = d.value < 0;
    std::uint64_t v =
        negative ? 0 - static_cast<std::uint64_t>(d.value) : static_cast<std::uint64_t>(d.value);
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v);
    const int length = n + (negative ? 1 : 0);
    // Width counts the sign. With width 5, -42 gives "  -42", or "-42  " when left is set.
    if (!d.left)
        for (int i = length; i < d.width; ++i)
            Put(u' ');
    if (negative)
        Put(u'-');
    while (n > 0)
        Put(static_cast<char16_t>(digits[--n]));
    if (d.left)
        for (int i = length; i < d.width; ++i)
            Put(u' ');
    return *this;
}

std::size_t TextLength(const char* text) {
    std::size_t n = 0;
    // A null pointer has length 0.
    while (text && text[n])
        ++n;
    return n;
}

std::size_t CopyText(char* out, std::size_t capacity, const char* text) {
    // With zero capacity nothing is written, not even a terminator.
    if (capacity == 0)
        return 0;
    out[0] = 0;
    return AppendText(out, capacity, text);
}

std::size_t AppendText(char* out, std::size_t capacity, const char* text) {
    std::size_t n = TextLength(out);
    // Copying stops one byte short of capacity to leave room for the NUL. With capacity 8,
    // appending "defgh" to "abc" gives "abcdefg" and returns 7.
    for (std::size_t i = 0; text && text[i] && n + 1 < capacity; ++i)
        out[n++] = text[i];
    if (n < capacity)
        out[n] = 0;
    return n;
}

// A path with no '/' is returned whole. A trailing '/' gives an empty name, and a null path gives
// null.
const char* BaseName(const char* path) {
    const char* base = path;
    for (const char* p = path; p && *p; ++p)
        if (*p == '/')
            base = p + 1;
    return base;
}

} // namespace crash
