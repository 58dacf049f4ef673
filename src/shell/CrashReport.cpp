/*
 * Writes the crash report through ReportWriter in sections: the fault and its module, the machine
 * and its memory, the faulting access, registers and code bytes, every loaded ELF module, and the
 * raw stack. WriteReport drives the sections from an Environment gathered earlier and a Fault from
 * the handler. It reads /proc and its own memory through the crash helpers. Its large buffers are
 * static, so calls must not overlap, and the faulting thread's stack carries little.
 */
#include "shell/CrashReport.h"

#include "shell/CrashCodes.h"
#include "shell/CrashMaps.h"
#include "shell/CrashProcFiles.h"
#include "shell/CrashStackDump.h"

#include <sys/stat.h>

namespace crash {
namespace {

#if defined(__x86_64__)
// With 2^47 bytes on x86-64, the report shows 134217728 MBytes of user address space.
constexpr std::uint64_t kAddressSpaceBytes = 1ull << 47;
#elif defined(__aarch64__)
constexpr std::uint64_t kAddressSpaceBytes = 1ull << 48;
#else
constexpr std::uint64_t kAddressSpaceBytes = 3ull << 30;
#endif

// The reader callback for WriteMemoryDump: context points to the int descriptor of /proc/self/mem.
bool ReadWithFd(void* context, std::uintptr_t address, void* out, std::size_t size) {
    return ReadOwnMemory(*static_cast<const int*>(context), address, out, size);
}

Hex Reg(std::uint64_t value) {
    return Hex{value, 16};
}

void WriteContext(ReportWriter& out, const ucontext_t* uc) {
    out.Piece() << "\r\n";
    out.Piece() << "Context:\r\n";
    if (!uc)
        return;
#if defined(__x86_64__)
    const greg_t* r = uc->uc_mcontext.gregs;
    auto g = [&](int i) { return Reg(static_cast<std::uint64_t>(r[i])); };
    // CS is taken from the low 16 bits of REG_CSGSFS and SS from its top 16.
    const auto segments = static_cast<std::uint64_t>(r[REG_CSGSFS]);
    out.Piece() << "RDI:    0x" << g(REG_RDI) << "  RSI: 0x" << g(REG_RSI) << "  RAX:   0x" << g(REG_RAX)
                << "\r\n";
    out.Piece() << "RBX:    0x" << g(REG_RBX) << "  RCX: 0x" << g(REG_RCX) << "  RDX:   0x" << g(REG_RDX)
                << "\r\n";
    out.Piece() << "RIP:    0x" << g(REG_RIP) << "  RBP: 0x" << g(REG_RBP) << "  SegCs: 0x"
                << Reg(segments & 0xFFFF) << "\r\n";
    out.Piece() << "EFlags: 0x" << g(REG_EFL) << "  RSP: 0x" << g(REG_RSP) << "  SegSs: 0x"
                << Reg((segments >> 48) & 0xFFFF) << "\r\n";
    out.Piece() << "R8:     0x" << g(REG_R8) << "  R9:  0x" << g(REG_R9) << "  R10:   0x" << g(REG_R10)
                << "\r\n";
    out.Piece() << "R11:    0x" << g(REG_R11) << "  R12: 0x" << g(REG_R12) << "  R13:   0x" << g(REG_R13)
                << "\r\n";
    out.Piece() << "R14:    0x" << g(REG_R14) << "  R15: 0x" << g(REG_R15) << "\r\n";
#elif defined(__aarch64__)
    const auto& m = uc->uc_mcontext;
    // Three registers per line, starting at i = 0, 3, … 30, so the eleventh line holds only X30.
    for (int i = 0; i < 31; i += 3) {
        out.Piece();
        for (int j = i; j < i + 3 && j < 31; ++j)
            out << "X" << Dec{j, 2, true} << ":   0x" << Reg(m.regs[j]) << "  ";
        out << "\r\n";
    }
    out.Piece() << "PC:     0x" << Reg(m.pc) << "  SP:  0x" << Reg(m.sp) << "  PState: 0x" << Reg(m.pstate)
                << "\r\n";
#else
    out.Piece() << "IP:     0x" << Reg(InstructionPointer(uc)) << "  SP:  0x" << Reg(StackPointer(uc))
                << "\r\n";
#endif
}

void WriteModuleEntry(ReportWriter& out, int number, const char* path, std::uintptr_t base,
                      std::uintptr_t size, long utcOffset) {
    out.Piece() << "Module " << Dec{number} << "\r\n";
    out.Piece() << path << "\r\n";
    out.Piece() << "Image Base: 0x" << Hex{base, 16} << "  Image Size: 0x" << Hex{size, 16} << "\r\n";
    // ELF images carry no header checksum or link time stamp.
    out.Piece() << "Checksum:   0x" << Hex{0, 8} << "  Time Stamp: 0x" << Hex{0, 8} << "\r\n";
    struct stat st {};
    // A file that cannot be stat'ed shows size 0 and no time.
    const bool found = ::stat(path, &st) == 0;
    out.Piece() << "File Size:  " << Dec{found ? static_cast<long long>(st.st_size) : 0, 10, true}
                << "  File Time:  ";
    if (found)
        WriteReportTime(out, st.st_mtim.tv_sec, utcOffset);
    out << "\r\n";
    // ELF files have no version resource: the fields stay empty.
    out.Piece() << "Version Information:\r\n";
    out.Piece() << "   Company:    \r\n";
    out.Piece() << "   Product:    \r\n";
    out.Piece() << "   FileDesc:   \r\n";
    out.Piece() << "   FileVer:    \r\n";
    out.Piece() << "   ProdVer:    \r\n";
    out.Piece() << "\r\n";
}

// Every mapped ELF file, in address order: a module starts at a mapping of a file's first
// page that holds the ELF magic and spans the mappings of the same file that follow it.
void WriteModuleList(ReportWriter& out, const Environment& env) {
    // Static so the path buffer stays off the stack. It holds the module being collected until
    // finish writes it and clears it.
    static char current[kPathCapacity];
    current[0] = 0;
    std::uintptr_t base = 0, end = 0;
    int number = 0;
    MapsReader maps;
    MapEntry e;
    auto finish = [&] {
        if (current[0])
            WriteModuleEntry(out, ++number, current, base, end - base, env.utcOffsetSeconds);
        current[0] = 0;
    };
    while (maps.Next(e)) {
        // A mapping with the same path extends the current module. The length test is quick, and
        // the byte loop confirms the match. If libc has four consecutive mappings, base is the
        // first start and the size is the last end minus base.
        if (current[0] && e.path[0] && TextLength(e.path) == TextLength(current)) {
            bool same = true;
            for (std::size_t i = 0; current[i] && same; ++i)
                same = current[i] == e.path[i];
            if (same) {
                end = e.end;
                continue;
            }
        }
        // This is passed over without ending the module and without extending end.
        if (current[0] && e.path[0] == 0 && e.start == end)
            continue; // the zero-filled data right after a module's last mapping
        finish();
        unsigned char magic[4] = {};
        // A new module needs offset 0, an absolute path, read permission and the four magic bytes
        // read through memFd. A data file mapped from offset 0 is therefore not listed.
        const bool isElf = e.offset == 0 && e.path[0] == '/' && e.readable &&
                           ReadOwnMemory(env.memFd, e.start, magic, sizeof magic) && magic[0] == 0x7F &&
                           magic[1] == 'E' && magic[2] == 'L' && magic[3] == 'F';
        if (isElf) {
            CopyText(current, sizeof current, e.path);
            base = e.start;
            end = e.end;
        }
    }
    // Writes the module still open when the maps run out.
    finish();
}

} // namespace

std::uintptr_t InstructionPointer(const ucontext_t* uc) {
    // A null context or another architecture gives 0, which FindMapping and StackTop then treat as
    // unknown.
    if (!uc)
        return 0;
#if defined(__x86_64__)
    return static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__i386__)
    return static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_EIP]);
#elif defined(__aarch64__)
    return static_cast<std::uintptr_t>(uc->uc_mcontext.pc);
#else
    return 0;
#endif
}

std::uintptr_t StackPointer(const ucontext_t* uc) {
    if (!uc)
        return 0;
#if defined(__x86_64__)
    return static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_RSP]);
#elif defined(__i386__)
    return static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_ESP]);
#elif defined(__aarch64__)
    return static_cast<std::uintptr_t>(uc->uc_mcontext.sp);
#else
    return 0;
#endif
}

unsigned CodeSegment(const ucontext_t* uc) {
#if defined(__x86_64__)
    return uc ? static_cast<unsigned>(uc->uc_mcontext.gregs[REG_CSGSFS] & 0xFFFF) : 0;
#elif defined(__i386__)
    return uc ? static_cast<unsigned>(uc->uc_mcontext.gregs[REG_CS] & 0xFFFF) : 0;
#else
    return 0;
#endif
}

void WriteReportTime(ReportWriter& out, long long utcSeconds, long utcOffsetSeconds) {
    const CivilTime t = ToCivilTime(utcSeconds + utcOffsetSeconds);
    auto two = [&](int v) { out << static_cast<char>('0' + v / 10 % 10) << static_cast<char>('0' + v % 10); };
    out << Dec{t.month} << '/' << Dec{t.day} << '/' << Dec{t.year} << ' ';
    two(t.hour);
    out << ':';
    two(t.minute);
    out << ':';
    // 37 seconds prints as 36, and 36 stays 36.
    two(t.second & ~1); // the two-second steps of the old file time format
}

void WriteReport(ReportWriter& out, const Environment& env, const Fault& fault, void (*afterFirstLine)()) {
    static char modulePath[kPathCapacity];
    const std::uintptr_t ip = InstructionPointer(fault.context);
    MapEntry where;
    // The base name of the mapping that holds the instruction pointer. No mapping, an anonymous
    // one or an empty base name gives "Unknown".
    const char* module = FindMapping(ip, where, modulePath, sizeof modulePath) && where.path[0]
                             ? BaseName(where.path)
                             : "Unknown";
    if (!module[0])
        module = "Unknown";

    // 1. What happened, and where.
    out.Piece() << env.programName << " caused " << ExceptionDescription(fault.code) << " (0x"
                << Hex{fault.code, 8} << ") \r\n";
    if (fault.cppException) {
        out.Piece();
        // The exception text is capped at the writer's piece room less 8.
        out.Text(fault.cppException, ReportWriter::kPieceRoom - 8);
        out << "\r\n";
    }
    out.Piece() << "in module " << module << " at " << Hex{CodeSegment(fault.context), 4} << ':'
                << Hex{ip, 16} << ".\r\n\r\n";
    if (afterFirstLine) {
        // The opening lines are flushed before the callback runs, so they reach the file even if
        // the rest of the report does not.
        out.Flush();
        afterFirstLine();
    }

    // 2 and 3. The machine.
    out.Piece() << "Exception handler called in .\r\n";
    out.Piece() << "Error occurred at ";
    WriteReportTime(out, fault.time, env.utcOffsetSeconds);
    out << ".\r\n";
    out.Piece() << env.executablePath << ", run by " << env.userName << ".\r\n";
    out.Piece() << "Operating system:  " << env.osName << " (" << env.osVersion << ").\r\n";
    out.Piece() << "Service Pack:  " << env.osBuild << ".\r\n";
    out.Piece() << Dec{env.processors} << " processor(s), type " << Dec{env.processorType} << ".\r\n";
    static char meminfo[8192];
    static char status[8192];
    // A failed read leaves an empty text, and every figure taken from it becomes 0.
    ReadSmallFile("/proc/meminfo", meminfo, sizeof meminfo);
    ReadSmallFile("/proc/self/status", status, sizeof status);
    const MemoryFigures m = ParseMemoryFigures(meminfo, status, kAddressSpaceBytes);
    out.Piece() << Dec{m.loadPercent} << "% memory in use.\r\n";
    out.Piece() << Dec{m.physicalMb} << " MBytes physical memory.\r\n";
    out.Piece() << Dec{m.physicalFreeMb} << " MBytes physical memory free.\r\n";
    out.Piece() << Dec{m.pagingMb} << " MBytes paging file.\r\n";
    out.Piece() << Dec{m.pagingFreeMb} << " MBytes paging file free.\r\n";
    out.Piece() << Dec{m.addressSpaceMb} << " MBytes user address space.\r\n";
    out.Piece() << Dec{m.addressSpaceFreeMb} << " MBytes user address space free.\r\n";

    // 4. The access that faulted.
    if (fault.code == 0xC0000005 && fault.accessKnown)
        out.Piece() << (fault.accessWrite ? "Write to" : "Read from") << " location "
                    << Hex{fault.accessAddress, 16} << " caused an access violation.\r\n";

    // 5 and 6. Registers and the code at the instruction pointer.
    WriteContext(out, fault.context);
#if defined(__x86_64__)
    out.Piece() << "\r\nBytes at CS:RIP:\r\n";
#else
    out.Piece() << "\r\nBytes at CS:EIP:\r\n";
#endif
    out.Piece();
    for (int i = 0; i < 16; ++i) {
        unsigned char byte = 0;
        if (fault.context && ReadOwnMemory(env.memFd, ip + static_cast<std::uintptr_t>(i), &byte, 1))
            out << Hex{byte, 2} << ' ';
        else
            out << "?? ";
    }
    out << "\r\n\r\n";

    // 7. Every loaded module.
    WriteModuleList(out, env);

    // 8. The raw stack, up to its top.
    out.Piece() << "\r\n\r\nStack:\r\n";
    const std::uintptr_t sp = StackPointer(fault.context);
    std::uintptr_t top = sp ? StackTop(sp) : 0;
    // With a null context, sp and top are both 0.
    if (sp && !top)
        top = sp + kStackDumpBytes; // an unknown stack: as far as it can be read
    // A local copy gives ReadWithFd a non-const int to point at, since env is const.
    int fd = env.memFd;
    WriteMemoryDump(out, ReadWithFd, &fd, sp, top);

    // 9.
    out.Piece() << "\r\n===== [end of " << env.reportPath << "] =====\r\n";
}

} // namespace crash
