// The pieces of the crash report that need no crash: the UTF-16 writer and its flushing,
// the exception codes, the /proc readers, the memory dump, the sender's arguments.
#include "shell/CrashCodes.h"
#include "shell/CrashMaps.h"
#include "shell/CrashProcFiles.h"
#include "shell/CrashReport.h"
#include "shell/CrashReportFile.h"
#include "shell/CrashReportWriter.h"
#include "shell/CrashStackDump.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <QFile>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

// Runs `write` on a writer over a new file and returns the file's text (after the BOM).
template <typename F> QString WriteToFile(F write, QByteArray* raw = nullptr) {
    // Each call gets a fresh scratch folder named after the writer, so runs never read text left
    // by an earlier call.
    const QString path = testenv::ScratchDir(QStringLiteral("writer")) + QStringLiteral("/out.txt");
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    EXPECT_GE(fd, 0);
    {
        // The writer is built by placement new in static storage, so no heap allocation is made;
        // each call constructs a new writer over the same bytes.
        static crash::ReportWriter* writer;
        alignas(crash::ReportWriter) static unsigned char storage[sizeof(crash::ReportWriter)];
        writer = new (storage) crash::ReportWriter(fd);
        writer->WriteByteOrderMark();
        write(*writer);
        // The flush is needed before the close, because text still held in the writer's buffer
        // would otherwise never reach the file.
        writer->Flush();
    }
    ::close(fd);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    // The raw bytes are kept so a caller can check the byte-order mark, which the text returned by
    // ReadReportText leaves out.
    const QByteArray bytes = f.readAll();
    if (raw)
        *raw = bytes;
    return ReadReportText(path);
}

} // namespace

TEST(CrashReportWriter, Utf16WithNumbersAndText) {
    QByteArray raw;
    const QString text = WriteToFile(
        [](crash::ReportWriter& w) {
            // Hex pads with zeros to its width and prints lowercase: 0x2a at width 2 gives "2a",
            // and 0 at width 16 gives sixteen zeros.
            w.Piece() << "x" << crash::Hex{0xC0000005, 8} << " " << crash::Hex{0x2a, 2} << " "
                      << crash::Hex{0, 16} << "\r\n";
            // With the third field true, Dec pads on the right: 42 at width 10 gives "42" plus
            // eight blanks. Without it, Dec pads on the left: -7 at width 4 gives two blanks then
            // "-7". With no width, 0 prints bare.
            w.Piece() << "[" << crash::Dec{42, 10, true} << "][" << crash::Dec{-7, 4} << "][" << crash::Dec{0}
                      << "]\r\n";
            w.Piece()
                << "/home/d\xc3\xa9j\xc3\xa0/\xf0\x9f\x8e\xac.mp4 \xff!\r\n"; // UTF-8, an emoji, a bad byte
        },
        &raw);
    // FF FE is the little-endian UTF-16 byte-order mark that WriteByteOrderMark puts first.
    EXPECT_TRUE(raw.startsWith("\xFF\xFE"));
    // Valid UTF-8 sequences become their UTF-16 characters, and the emoji becomes a surrogate
    // pair; the invalid byte becomes U+FFFD and the writing goes on.
    EXPECT_EQ(QStringLiteral("xc0000005 2a 0000000000000000\r\n[42        ][  -7][0]\r\n"
                             "/home/d\u00e9j\u00e0/\U0001F3AC.mp4 \uFFFD!\r\n"),
              text);
}

TEST(CrashReportWriter, LongTextIsCompleteAcrossFlushes) {
    // 3,000 lines of 47 characters: the buffer is written out several times, at the
    // threshold, and a piece longer than the spare room is split rather than cut.
    const QString text = WriteToFile([](crash::ReportWriter& w) {
        // Each line is 5 + 6 + 1 + 30 + 2 = 44 characters, so 3,000 lines give 132,000 characters,
        // more than the buffer holds at once.
        for (int i = 0; i < 3000; ++i) {
            w.Piece() << "line " << crash::Dec{i, 6, false} << " "
                      << "abcdefghijklmnopqrstuvwxyz0123"
                      << "\r\n";
            // Checked after every piece: the buffer must be written out before it grows past its
            // capacity.
            EXPECT_LE(w.Buffered(), crash::ReportWriter::kCapacity);
        }
        // A single piece of 5,000 characters must come out whole, across as many flushes as it
        // needs.
        std::string big(5000, 'z');
        w.Piece() << big.c_str() << "\r\n";
    });
    QString expected;
    for (int i = 0; i < 3000; ++i)
        expected += QStringLiteral("line %1 abcdefghijklmnopqrstuvwxyz0123\r\n").arg(i, 6);
    expected += QString(5000, QLatin1Char('z')) + QStringLiteral("\r\n");
    // Sizes are compared first so that a loss shows as a short count, and the full comparison uses
    // EXPECT_TRUE so a mismatch does not print 130,000 characters.
    EXPECT_EQ(expected.size(), text.size());
    EXPECT_TRUE(expected == text);
    EXPECT_EQ(80896u, crash::ReportWriter::kFlushThreshold);
}

TEST(CrashCodes, SignalsMapToCodesAndTexts) {
    struct Case {
        int signal, siCode;
        bool overflow, cpp;
        std::uint32_t code;
        const char* text;
    };
    const Case cases[] = {
        {SIGSEGV, SEGV_MAPERR, false, false, 0xC0000005, "an Access Violation"},
        {SIGSEGV, SEGV_MAPERR, true, false, 0xC00000FD, "a Stack Overflow"},
        {SIGFPE, FPE_INTDIV, false, false, 0xC0000094, "an Integer Divide by Zero"},
        {SIGFPE, FPE_FLTDIV, false, false, 0xC000008E, "a Float Divide by Zero"},
        {SIGILL, ILL_ILLOPN, false, false, 0xC000001D, "an Illegal Instruction"},
        {SIGILL, ILL_PRVOPC, false, false, 0xC0000096, "a Privileged Instruction"},
        {SIGBUS, BUS_ADRALN, false, false, 0x80000002, "a Datatype Misalignment"},
        {SIGBUS, BUS_ADRERR, false, false, 0xC0000006, "an In Page Error"},
        {SIGABRT, SI_TKILL, false, true, 0xE06D7363, "a Microsoft C++ Exception"},
        {SIGABRT, SI_TKILL, false, false, 0x40000015, "an Unknown exception type"},
        {SIGSYS, 1, false, false, 0xC000001C, "an Unknown exception type"},
    };
    for (const Case& c : cases) {
        // The overflow flag turns a SIGSEGV into the stack-overflow code, and the C++ flag turns a
        // SIGABRT into the C++ exception code; each code then selects its description.
        const std::uint32_t code = crash::ExceptionCode(c.signal, c.siCode, c.overflow, c.cpp);
        EXPECT_EQ(c.code, code) << c.signal << "/" << c.siCode;
        // SIGSYS gets its own code, yet the description table names it only as an unknown type,
        // like the plain SIGABRT.
        EXPECT_STREQ(c.text, crash::ExceptionDescription(code));
    }
}

TEST(CrashProcFiles, FieldsMemoryAndTracer) {
    const char status[] = "Name:\tx\nTracerPid:\t0\nVmSize:\t  2097152 kB\n";
    const char traced[] = "Name:\tx\nTracerPid:\t4242\n";
    const char meminfo[] = "MemTotal:       16384000 kB\nMemFree:  1 kB\nMemAvailable:    4096000 kB\n"
                           "CommitLimit:    10240001 kB\nCommitted_AS:    2048000 kB\n";
    // ProcField returns the number after the key's tab and blanks, and -1 when no whole key
    // matches.
    EXPECT_EQ(0, crash::ProcField(status, "TracerPid"));
    EXPECT_EQ(-1, crash::ProcField(status, "Tracer")); // a key must match whole
    // A tracer counts only when TracerPid is present and not zero.
    EXPECT_FALSE(crash::HasTracer(status));
    EXPECT_TRUE(crash::HasTracer(traced));
    EXPECT_FALSE(crash::HasTracer("Name:\tx\n"));

    // Figures come from kB values divided by 1024. MemAvailable gives 4,096,000 / 1024 = 4000 free
    // of 16000, so the load is (16000 - 4000) / 16000 = 75%; MemFree is not used.
    const crash::MemoryFigures m = crash::ParseMemoryFigures(meminfo, status, 1ull << 47);
    EXPECT_EQ(75, m.loadPercent);
    EXPECT_EQ(16000, m.physicalMb);
    EXPECT_EQ(4000, m.physicalFreeMb);
    // A CommitLimit of 10,240,001 kB is 10000.0009 MB, which rounds up to 10001.
    EXPECT_EQ(10001, m.pagingMb); // rounded up
    // The free paging figure is the limit less Committed_AS: 10001 - 2,048,000 / 1024 = 8001.
    EXPECT_EQ(8001, m.pagingFreeMb);
    // The address space is the 1 << 47 bytes passed in, 134,217,728 MB; the free part subtracts
    // VmSize, 2,097,152 kB = 2048 MB.
    EXPECT_EQ(134217728, m.addressSpaceMb);
    EXPECT_EQ(134217728 - 2048, m.addressSpaceFreeMb);
}

TEST(CrashReportTime, LocalTimeInEvenSeconds) {
    struct Case {
        long long utc;
        long offset;
        const char* text;
    };
    const Case cases[] = {
        {0, 0, "1/1/1970 00:00:00"},
        {951782399, 0, "2/28/2000 23:59:58"}, // odd seconds round down to even
        {951782400, 3600, "2/29/2000 01:00:00"},
        {1798761599, -3600, "12/31/2026 22:59:58"},
    };
    for (const Case& c : cases) {
        // The offset in seconds is added to the UTC time before the fields are formed: +3600 gives
        // 01:00:00, and -3600 turns 23:59:59 into 22:59:58 after rounding down to an even second.
        const QString text =
            WriteToFile([&](crash::ReportWriter& w) { crash::WriteReportTime(w, c.utc, c.offset); });
        EXPECT_EQ(QString::fromLatin1(c.text), text);
    }
}

TEST(CrashMaps, ParsesLinesAndFindsOwnStack) {
    char line[] = "7f12a000-7f12c000 r-xp 00002000 08:01 1234    /usr/lib/x86_64-linux-gnu/libc.so.6\n";
    crash::MapEntry e;
    // The fields are start-end, permissions, offset, device, inode and an optional path, and the
    // numbers are hex. Readable follows the first permission letter.
    ASSERT_TRUE(crash::ParseMapsLine(line, e));
    EXPECT_EQ(0x7f12a000u, e.start);
    EXPECT_EQ(0x7f12c000u, e.end);
    EXPECT_EQ(0x2000u, e.offset);
    EXPECT_TRUE(e.readable);
    EXPECT_STREQ("/usr/lib/x86_64-linux-gnu/libc.so.6", e.path);
    char anonymous[] = "7ffd0000-7ffd1000 ---p 00000000 00:00 0\n";
    ASSERT_TRUE(crash::ParseMapsLine(anonymous, e));
    EXPECT_FALSE(e.readable);
    // A line with no path leaves the path empty rather than failing.
    EXPECT_STREQ("", e.path);
    char junk[] = "not a map line";
    EXPECT_FALSE(crash::ParseMapsLine(junk, e));

    int local = 0;
    const auto here = reinterpret_cast<std::uintptr_t>(&local);
    // StackTop is given an address on this thread's stack and must return an address above it.
    const std::uintptr_t top = crash::StackTop(here);
    EXPECT_GT(top, here);
    char path[256];
    // The mapping that holds the local variable ends exactly where StackTop says the stack ends.
    ASSERT_TRUE(crash::FindMapping(here, e, path, sizeof path));
    EXPECT_EQ(top, e.end);
}

TEST(CrashStackDump, LinesPaddingAndUnreadableWords) {
    alignas(16) static unsigned char memory[64];
    // The bytes run 'A' to 'Z' and then repeat; byte 0 is set to 0x01 to show how an unprintable
    // byte is printed.
    for (int i = 0; i < 64; ++i)
        memory[i] = static_cast<unsigned char>('A' + i % 26);
    memory[0] = 0x01;
    const auto base = reinterpret_cast<std::uintptr_t>(memory);
    struct Window {
        std::uintptr_t readableEnd;
    };
    auto read = [](void* ctx, std::uintptr_t address, void* out, std::size_t size) {
        // A read fails as soon as any byte of it lies at or past readableEnd. The dump uses this
        // to test what happens when a read fails.
        if (address + size > static_cast<Window*>(ctx)->readableEnd)
            return false;
        std::memcpy(out, reinterpret_cast<const void*>(address), size);
        return true;
    };
    auto hex = [](std::uintptr_t a) {
        return QStringLiteral("0x%1: ").arg(qulonglong(a), 16, 16, QLatin1Char('0'));
    };

    // 20 bytes: one full line, then one word padded with three blanks of nine.
    Window all{base + 64};
    const QString padded =
        WriteToFile([&](crash::ReportWriter& w) { crash::WriteMemoryDump(w, read, &all, base, base + 20); });
    // Words print as 32-bit little-endian values, so bytes 01 'B' 'C' 'D' give 44434201, and the
    // text column shows the unprintable 0x01 as '.'. Three missing words of nine characters each
    // (eight hex digits and a blank) give the 27 blanks.
    EXPECT_EQ(hex(base) + QStringLiteral("44434201 48474645 4c4b4a49 504f4e4d .BCDEFGHIJKLMNOP\r\n") +
                  hex(base + 16) + QStringLiteral("54535251 ") + QString(27, QLatin1Char(' ')) +
                  QStringLiteral("QRST\r\n"),
              padded);

    // A word that cannot be read ends the dump.
    Window part{base + 24};
    const QString cut =
        WriteToFile([&](crash::ReportWriter& w) { crash::WriteMemoryDump(w, read, &part, base, base + 64); });
    // With memory readable up to base + 24, the words at 16 and 20 are read and the word at 24
    // fails. The line ends without its text column and the error line follows.
    EXPECT_TRUE(cut.endsWith(QStringLiteral("58575655 \r\nException encountered during stack dump.\r\n")))
        << cut.toStdString();

    // Never more than 12,288 bytes.
    static unsigned char big[20000];
    Window large{reinterpret_cast<std::uintptr_t>(big) + sizeof big};
    const QString capped = WriteToFile([&](crash::ReportWriter& w) {
        crash::WriteMemoryDump(w, read, &large, reinterpret_cast<std::uintptr_t>(big),
                               reinterpret_cast<std::uintptr_t>(big) + sizeof big);
    });
    // 20,000 readable bytes are capped at 12,288, which is 768 lines of 16 bytes, each ending in
    // CRLF.
    EXPECT_EQ(12288 / 16, capped.count(QStringLiteral("\r\n")));
}

TEST(CrashSender, ArgumentsSummaryAndEmail) {
    // Three arguments give program, log and report; two give program and report, and the log is
    // left empty.
    auto a = ParseSenderArguments({"trovik-cli", "/d/log.txt", "/d/x.INI/ERRORLOG.TXT"});
    ASSERT_TRUE(a);
    EXPECT_EQ("trovik-cli", a->program);
    EXPECT_EQ("/d/log.txt", a->logPath);
    EXPECT_EQ("/d/x.INI/ERRORLOG.TXT", a->reportPath);
    a = ParseSenderArguments({"\"trovik-cli\"", "\"/d/my report.txt\""}); // quoted as text: quotes dropped
    ASSERT_TRUE(a);
    EXPECT_EQ("", a->logPath);
    EXPECT_EQ("/d/my report.txt", a->reportPath);
    // One argument or four are both refused.
    EXPECT_FALSE(ParseSenderArguments({"only-name"}));
    EXPECT_FALSE(ParseSenderArguments({"a", "b", "c", "d"}));

    const QString report = QStringLiteral("trovik-cli caused an Access Violation (0xc0000005) \r\n"
                                          "in module libavcodec.so.59 at 0033:00007f0000001234.\r\n\r\n");
    // An access violation becomes a plain-language reason, and the module named after "in module"
    // becomes the closing sentence.
    EXPECT_TRUE(
        CrashSummary("trovik-cli", report)
            .startsWith("trovik-cli stopped unexpectedly because it tried to use memory that it may not use. "
                        "The error occurred in libavcodec.so.59.\n"));
    const QString escaped =
        QStringLiteral("p caused a Microsoft C++ Exception (0xe06d7363) \r\n"
                       "std::runtime_error: disc full\r\nin module libc.so.6 at 0033:0000000000000001.\r\n");
    // For a C++ exception, the line after the heading is quoted in parentheses as the reason.
    EXPECT_TRUE(CrashSummary("p", escaped)
                    .startsWith("p stopped unexpectedly because an error occurred that it did not handle "
                                "(std::runtime_error: disc full). The error occurred in libc.so.6.\n"));
    // An unknown type is named as such, and the module "Unknown" adds no module sentence.
    EXPECT_TRUE(
        CrashSummary(
            "p", "p caused an Unknown exception type (0x40000015) \r\nin module Unknown at 0000:0000.\r\n")
            .startsWith("p stopped unexpectedly because of an Unknown exception type.\n"));
    // With no report text, only the bare sentence is left.
    EXPECT_TRUE(CrashSummary("trovik-cli", QString()).startsWith("trovik-cli stopped unexpectedly."));

    SenderArguments both{"p", "/l.txt", "/r.txt"};
    const QStringList mail = ReportEmailArguments(both);
    // Both files are attached, each after its own --attach; the log comes first and the report is
    // the last argument.
    EXPECT_EQ(2, mail.count("--attach"));
    EXPECT_EQ("/l.txt", mail.at(mail.indexOf("--attach") + 1));
    EXPECT_EQ("/r.txt", mail.last());
}
