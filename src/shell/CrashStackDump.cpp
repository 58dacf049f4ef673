/*
 * Dumps a memory range as hex words with a character column, reading each 32-bit word through the
 * caller's non-faulting reader, so an unmapped address ends the dump instead of the process.
 */
#include "shell/CrashStackDump.h"

namespace crash {

void WriteMemoryDump(ReportWriter& out, MemoryReader read, void* context, std::uintptr_t begin,
                     std::uintptr_t end) {
    if (end <= begin)
        return;
    // A trailing partial word is dropped: a range of 10 bytes gives 2 words.
    std::size_t words = (end - begin) / 4;
    if (words > kStackDumpBytes / 4)
        words = kStackDumpBytes / 4;
    unsigned char bytes[16];
    int inLine = 0;
    for (std::size_t i = 0; i < words; ++i) {
        const std::uintptr_t address = begin + i * 4;
        std::uint32_t word = 0;
        if (!read(context, address, &word, sizeof word)) {
            if (inLine > 0)
                out << "\r\n";
            out.Piece() << "Exception encountered during stack dump.\r\n";
            return;
        }
        if (inLine == 0)
            out.Piece() << "0x" << Hex{address, 16} << ": ";
        out << Hex{word, 8} << ' ';
        for (int b = 0; b < 4; ++b)
            bytes[inLine * 4 + b] = static_cast<unsigned char>(word >> (8 * b));
        ++inLine;
        if (inLine == 4 || i + 1 == words) {
            for (int missing = inLine; missing < 4; ++missing)
                out << "         ";
            for (int b = 0; b < inLine * 4; ++b)
                out << static_cast<char>(bytes[b] < 32 || bytes[b] > 126 ? '.' : bytes[b]);
            out << "\r\n";
            inLine = 0;
        }
    }
}

} // namespace crash
