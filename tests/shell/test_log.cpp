/*
 * Exercises the process-wide log: how messages are formatted, how elapsed stamps are written, and
 * the file's form, which is UTF-16LE with a byte-order mark, CRLF line ends and one start line per
 * opening. Lines must stay whole while threads or processes write at once. OpenLog must come
 * before WriteLog, which returns false while no log is open. SetLogTimestamps turns the elapsed
 * stamp in front of each line on or off.
 */
#include "shell/Log.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <thread>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Skips the two-byte mark and reads the rest as 16-bit units in the machine's own byte order. An
// odd last byte is lost in the halving, so 11 bytes give 4 characters. The raw bytes are handed
// back so the mark itself can be checked.
QString ReadUtf16(const QString& path, QByteArray* raw = nullptr) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    if (raw)
        *raw = bytes;
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
}

} // namespace

// Each argument is printed in the form its conversion asks for. A number under %s and text under
// %d are printed as they are, and a missing argument prints "(missing)". %I64d takes a 64-bit
// value, and both %% and a lone trailing % print a single %.
TEST(LogFormat, PrintfConversionsAndMismatchedArguments) {
    struct Case {
        QString expected, actual;
    };
    const Case cases[] = {
        {"a 5 b", logfmt::Format(L"a %d b", 5)},
        {"Status: 12.35%", logfmt::Format(L"Status: %0.2lf%%", 12.345)},
        {"0000002a", logfmt::Format(L"%08x", 42)},
        {"big 5000000000", logfmt::Format(L"big %I64d", 5000000000LL)},
        {"wide narrow q", logfmt::Format(L"%s %s %s", L"wide", "narrow", QStringLiteral("q"))},
        {"n=7", logfmt::Format(L"n=%s", 7)},          // a number for %s
        {"t=abc", logfmt::Format(L"t=%d", "abc")},    // a text for %d
        {"x (missing)", logfmt::Format(L"x %s")},     // too few arguments
        {"c=E", logfmt::Format(L"c=%c", 'E')},
        {"|  ab|ab  |", logfmt::Format(L"|%4s|%-4s|", "ab", "ab")},
        {"100%", logfmt::Format("100%")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected.toStdString(), c.actual.toStdString());
}

// The tick count is divided by the frequency: 625000000 ticks at 10000000 per second make 62.5 s,
// which is 00:01:02.500'000. A zero frequency gives all zeros rather than a division. Hours do not
// wrap at 24, so 363600.000001 s is 101 hours and 1 µs. In the last case, 1.08e17 ticks at 1e12 Hz
// make 108000 s, which is 30 hours, even though the ticks times a million would go past the 64-bit
// range.
TEST(LogStamp, ElapsedTimeFormat) {
    // one minute and 2.5 seconds at a 10 MHz counter
    EXPECT_EQ("00:01:02.500'000", FormatElapsedStamp(625000000LL, 10000000LL).toStdString());
    EXPECT_EQ("00:00:00.000'000", FormatElapsedStamp(123456789LL, 0).toStdString());
    EXPECT_EQ("101:00:00.000'001", FormatElapsedStamp(363600000001000LL, 1000000000LL).toStdString());
    // a high-frequency counter over many hours must not overflow
    EXPECT_EQ("30:00:00.000'000", FormatElapsedStamp(108000LL * 1000000000000LL, 1000000000000LL).toStdString());
}

TEST(Log, FileFormatAndLifecycle) {
    // Before opening, nothing is written anywhere.
    EXPECT_FALSE(WriteLog(L"dropped %d", 1));
    QString none;
    EXPECT_FALSE(GetLogFilePath(none));

    const QString path = testenv::ScratchDir(QStringLiteral("log")) + QStringLiteral("/TrovikDVDCreatorPro_log.txt");
    ASSERT_TRUE(OpenLog(path));
    // Timestamps are off for the line the reopening must erase, and back on for the lines checked
    // below.
    SetLogTimestamps(false);
    EXPECT_TRUE(WriteLog(L"first run"));
    // A second run empties the file.
    ASSERT_TRUE(OpenLog(path));
    SetLogTimestamps(true);
    EXPECT_TRUE(WriteLog(L"Delete File: %s", "/tmp/a.mpg"));
    EXPECT_TRUE(WriteLog(L"ends with break\n"));
    EXPECT_EQ(path, GetLogFilePath());

    QByteArray raw;
    const QString text = ReadUtf16(path, &raw);
    // The first four bytes are the FF FE mark, then the start line's leading space as the UTF-16LE
    // pair 20 00.
    ASSERT_GE(raw.size(), 4);
    EXPECT_EQ('\xFF', raw[0]);
    EXPECT_EQ('\xFE', raw[1]);
    EXPECT_EQ(' ', raw[2]);
    EXPECT_EQ('\0', raw[3]);
    EXPECT_FALSE(text.contains(QLatin1String("first run")));
    // Splitting on CRLF gives the start line, the two messages and, from the trailing break, an
    // empty fourth entry.
    const QStringList lines = text.split(QLatin1String("\r\n"));
    ASSERT_GE(lines.size(), 4);
    EXPECT_TRUE(QRegularExpression(
                    QStringLiteral(R"(^ --------- Log Started - \d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d ----------$)"))
                    .match(lines[0])
                    .hasMatch())
        << lines[0].toStdString();
    // A stamped line is the elapsed stamp HH:MM:SS.mmm'uuu, a dash, then the formatted message.
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^\d\d:\d\d:\d\d\.\d{3}'\d{3} - Delete File: /tmp/a\.mpg$)"))
                    .match(lines[1])
                    .hasMatch())
        << lines[1].toStdString();
    EXPECT_TRUE(lines[2].endsWith(QLatin1String(" - ends with break")));
    EXPECT_EQ(QString(), lines[3]); // the message's own break gives an empty line
    // No line feed stands alone, so the message's own \n was written out as CRLF.
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("[^\r]\n"))));
}

// Four threads write 300 lines each. Every line carries 200 copies of the letter a, b, c or d that
// matches its thread number.
TEST(Log, ConcurrentLinesNeverInterleave) {
    const QString path = testenv::ScratchDir(QStringLiteral("log")) + QStringLiteral("/log.txt");
    ASSERT_TRUE(OpenLog(path));
    SetLogTimestamps(true);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 300; ++i)
                WriteLog(L"thread %d line %d %s", t, i, QString(200, QChar(u'a' + t)));
        });
    for (auto& th : threads)
        th.join();
    const QStringList lines = ReadUtf16(path).split(QLatin1String("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(1 + 4 * 300, lines.size());
    // The backreference requires the 200 letters to be one unbroken run of a single letter. The
    // check below ties that letter to the thread digit, so a line that mixes two writers fails.
    const QRegularExpression shape(QStringLiteral(R"(^\S+ - thread (\d) line \d+ ([a-d])\2{199}$)"));
    for (int i = 1; i < lines.size(); ++i) {
        const auto m = shape.match(lines[i]);
        ASSERT_TRUE(m.hasMatch()) << lines[i].toStdString();
        EXPECT_EQ(m.captured(1).toInt(), m.captured(2)[0].unicode() - u'a');
    }
}

// Two processes with one log (the window beside trovik-cli): the second neither empties the
// file under the first nor writes over its lines; every line stays whole and the file
// decodes as UTF-16LE with one byte-order mark at its start.
TEST(Log, TwoProcessesShareOneLogWithWholeLines) {
    const QString path = testenv::ScratchDir(QStringLiteral("log")) + QStringLiteral("/shared.txt");
    ASSERT_TRUE(OpenLog(path));
    SetLogTimestamps(true);
    WriteLog(L"parent before %s", QString(100, QLatin1Char('p')));
    // The child starts with a copy of the parent's open log, then opens the same path again as a
    // second program would, while the parent keeps writing.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child opens the same log as a second program would, and writes at once.
        bool ok = OpenLog(path);
        // If the child's OpenLog fails, it writes nothing and exits with 1, which the status check
        // below turns into a failure.
        for (int i = 0; ok && i < 400; ++i)
            WriteLog(L"child line %d %s", i, QString(150, QLatin1Char('c')));
        ::_exit(ok ? 0 : 1);
    }
    for (int i = 0; i < 400; ++i)
        WriteLog(L"parent line %d %s", i, QString(150, QLatin1Char('p')));
    int status = 0;
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    QByteArray raw;
    const QString text = ReadUtf16(path, &raw);
    // An odd byte count would mean a write stopped inside a 16-bit unit.
    ASSERT_EQ(0, raw.size() % 2);
    ASSERT_TRUE(raw.startsWith("\xFF\xFE"));
    EXPECT_FALSE(text.contains(QChar(0))) << "NUL characters in the log";
    EXPECT_FALSE(text.contains(QChar(0xFEFF))) << "a second byte-order mark";
    const QStringList lines = text.split(QLatin1String("\r\n"), Qt::SkipEmptyParts);
    // Each line must be either a start line or a stamped line of one known shape, with its 100 or
    // 150 letters all the same.
    const QRegularExpression shape(
        QStringLiteral(R"(^( --------- Log Started - .* ----------|\S+ - (parent before p{100}|(parent|child) line \d+ ([pc])\4{149}))$)"));
    int parent = 0, child2 = 0, starts = 0;
    for (const QString& line : lines) {
        ASSERT_TRUE(shape.match(line).hasMatch()) << line.toStdString();
        parent += line.contains(QLatin1String("parent line"));
        child2 += line.contains(QLatin1String("child line"));
        starts += line.contains(QLatin1String("Log Started"));
    }
    EXPECT_EQ(400, parent);
    EXPECT_EQ(400, child2);
    EXPECT_EQ(2, starts);
    EXPECT_TRUE(text.contains(QLatin1String("parent before"))); // the second start emptied nothing
}

TEST(Log, SystemInfoSections) {
    const QString path = testenv::ScratchDir(QStringLiteral("log")) + QStringLiteral("/log.txt");
    ASSERT_TRUE(OpenLog(path));
    SetLogTimestamps(true);
    LogSystemInfo();
    const QString text = ReadUtf16(path);
    for (const char* heading :
         {"--- OS Version Info ---", "--- Processor info ---", "--- Display info ---", "--- Memory info ---",
          "\tNumber of processors: ", "\tOEM ID: 0\r\n", "\tTotal Physical Memory: ", "\tOperating system: "})
        EXPECT_TRUE(text.contains(QLatin1String(heading))) << heading;
    EXPECT_LT(text.indexOf(QLatin1String("OS Version")), text.indexOf(QLatin1String("Memory info")));
}

// A known code gives the system's message. An unknown code gives its value as eight hex digits,
// then its low 16 bits in decimal: 123456 is 0001e240, and 0xe240 is 57920.
TEST(Log, SystemErrorText) {
    EXPECT_EQ("No such file or directory", GetSystemErrorText(ENOENT).toStdString());
    EXPECT_EQ("Unknown error: 0001e240 (57920)", GetSystemErrorText(123456).toStdString());
}

// A log path longer than 259 characters is used whole: the file whose name is its first 259
// characters is not written over.
TEST(Log, LongPathIsNeverCut) {
    const QString deep = testenv::ScratchDir(QStringLiteral("log")) + QLatin1Char('/') + QString(200, QLatin1Char('d'));
    ASSERT_TRUE(QDir().mkpath(deep));
    // The name pads the path to 301 characters in all: the folder, a slash, the letters and .txt.
    // The decoy is the file named by its first 259.
    const QString path = deep + QLatin1Char('/') + QString(300 - deep.size() - 4, QLatin1Char('l')) + QStringLiteral(".txt");
    QFile decoy(path.left(259));
    ASSERT_TRUE(decoy.open(QIODevice::WriteOnly));
    decoy.write("a file of the user's");
    decoy.close();
    ASSERT_TRUE(OpenLog(path));
    EXPECT_TRUE(WriteLog(L"long path"));
    EXPECT_EQ(path, GetLogFilePath());
    EXPECT_TRUE(ReadUtf16(path).contains(QStringLiteral("long path")));
    ASSERT_TRUE(decoy.open(QIODevice::ReadOnly));
    EXPECT_EQ(QByteArray("a file of the user's"), decoy.readAll());
}
