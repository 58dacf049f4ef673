// Programs that crash on purpose, and what their error reports hold. Each run has its own
// data home and a stand-in report sender on PATH that records its arguments.
#include "shell/CrashReportFile.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <csignal>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The folders and results of one run of a program under test.
struct ProgramRun {
    QString home;      // the scratch folder of the run
    QString dataHome;  // its XDG data home
    QString record;    // where the stand-in sender writes its arguments
    int exitCode = -1; // -1 when the process died by a signal
    // Captured stdout and stderr, decoded as UTF-8.
    QString out, err;
};

// A folder with a stand-in "trovik-error-report" that writes one argument per line.
ProgramRun Prepare(const QString& hint) {
    // Writes a shell script named trovik-error-report into home/path. The script writes its
    // arguments to a ".part" file and then renames it, so the record file only ever appears
    // complete. RecordedSenderArguments polls for that file to exist and so never reads it
    // half-written.
    ProgramRun r;
    r.home = testenv::ScratchDir(hint);
    r.dataHome = r.home + QStringLiteral("/data");
    r.record = r.home + QStringLiteral("/sender-arguments.txt");
    QDir().mkpath(r.home + QStringLiteral("/path"));
    const QString sender = r.home + QStringLiteral("/path/trovik-error-report");
    QFile script(sender);
    EXPECT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(
        "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$TROVIK_SENDER_RECORD.part\"\n"
        "mv \"$TROVIK_SENDER_RECORD.part\" \"$TROVIK_SENDER_RECORD\"\n");
    script.close();
    // Owner execute permission lets the script be found and run through PATH.
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return r;
}

// Puts home/path first on PATH so the recording script is the trovik-error-report that gets found.
// TROVIK_SENDER_RECORD tells the script where to write, and the offscreen platform lets Qt
// programs start without a display.
QProcessEnvironment Environment(const ProgramRun& r) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), r.dataHome);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), r.home + QStringLiteral("/config"));
    env.insert(QStringLiteral("HOME"), r.home);
    env.insert(QStringLiteral("PATH"), r.home + QStringLiteral("/path:") + env.value(QStringLiteral("PATH")));
    env.insert(QStringLiteral("TROVIK_SENDER_RECORD"), r.record);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

// Waits up to 120 s for the process to finish.
void Execute(ProgramRun& r, const QString& program, const QStringList& args, const QProcessEnvironment& env) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(r.home);
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(120000)) << program.toStdString();
    // The exit code is read only for a normal exit; -1 marks death by signal, so an expected 255
    // proves the handler exited on its own.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
}

// The first argument is the helper's mode and also names the scratch folder.
ProgramRun Helper(const QStringList& args) {
    ProgramRun r = Prepare(args.first());
    Execute(r, QStringLiteral(CRASH_HELPER), args, Environment(r));
    return r;
}

// For example, data home "/h/data" and program "crash-helper" give
// "/h/data/crash-helper.INI/ERRORLOG.TXT".
QString ReportPath(const ProgramRun& r, const QString& program) {
    return r.dataHome + QLatin1Char('/') + program + QStringLiteral(".INI/ERRORLOG.TXT");
}

// The report's text, after checking the byte-order mark and that every line ends in CR LF.
QString Report(const ProgramRun& r, const QString& program = QStringLiteral("crash-helper")) {
    // A missing report records a failure and returns empty text, so the caller's later checks fail
    // as well.
    QFile f(ReportPath(r, program));
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "no report at " << f.fileName().toStdString() << "; stderr: " << r.err.toStdString();
        return {};
    }
    const QByteArray bytes = f.readAll();
    // FF FE is the byte-order mark of UTF-16 little-endian, and the byte count must be even for
    // two-byte units.
    EXPECT_TRUE(bytes.startsWith("\xFF\xFE"));
    EXPECT_EQ(0, bytes.size() % 2);
    const QString text = ReadReportText(f.fileName());
    EXPECT_FALSE(text.contains(QChar(0)));
    // Equal counts mean every line feed follows a carriage return.
    EXPECT_EQ(text.count(QLatin1Char('\n')), text.count(QStringLiteral("\r\n")));
    return text;
}

// The closing banner names the report's own path. Tests check that a report ends with it to show
// the report was written through to the end.
QString EndLine(const ProgramRun& r, const QString& program = QStringLiteral("crash-helper")) {
    return QStringLiteral("\r\n===== [end of %1] =====\r\n").arg(ReportPath(r, program));
}

// The sender's arguments, once it has written them (it runs after the crashed process).
QStringList RecordedSenderArguments(const ProgramRun& r, int waitMs = 10000) {
    QElapsedTimer t;
    t.start();
    while (!QFileInfo::exists(r.record) && t.elapsed() < waitMs)
        QThread::msleep(50);
    QFile f(r.record);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The stack dump's lines: address and the number of words on each.
struct DumpLine {
    qulonglong address;
    int words;
};
QList<DumpLine> StackLines(const QString& report) {
    QList<DumpLine> lines;
    const qsizetype start = report.indexOf(QStringLiteral("\r\n\r\nStack:\r\n"));
    if (start < 0)
        return lines;
    // A dump line is a 16-digit address, one or more eight-digit hex words each followed by a
    // blank, and then the rest of the line.
    static const QRegularExpression line(QStringLiteral("^0x([0-9a-f]{16}): ((?:[0-9a-f]{8} )+)(.*)$"),
                                         QRegularExpression::MultilineOption);
    const QString dump =
        report.mid(start + 11, report.indexOf(QStringLiteral("\r\n====="), start) - start - 11);
    for (const QString& text : dump.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        const auto m = line.match(text);
        EXPECT_TRUE(m.hasMatch()) << text.toStdString();
        if (!m.hasMatch())
            continue;
        // Each word with its blank takes nine characters, so 18 characters mean 2 words.
        const int words = int(m.captured(2).size() / 9);
        // A short line is padded with nine blanks per missing word, then shows its bytes.
        const QString rest = m.captured(3);
        // A line of w words has 9*(4-w) blanks and then 4*w byte characters. For example, 2 words
        // give 18 blanks and 8 characters, 26 in all; a full 4-word line has no padding and 16
        // characters.
        EXPECT_EQ(QString(9 * (4 - words), QLatin1Char(' ')), rest.left(9 * (4 - words)))
            << text.toStdString();
        EXPECT_EQ(9 * (4 - words) + 4 * words, rest.size()) << text.toStdString();
        lines.append({m.captured(1).toULongLong(nullptr, 16), words});
    }
    return lines;
}

} // namespace

// Runs the helper once for each fault mode. For each run it checks the first line's wording and
// code, an optional second line and the "in module" line. It also checks the fixed section
// markers, how the stack dump starts, the module entries for the helper and libc, the end banner
// and the sender's arguments.
TEST(CrashingPrograms, EachFaultIsReported) {
    struct Case {
        const char* mode;
        const char* firstLine;
        const char* nextLine; // the line after the first, or null for "in module"
        const char* module;
        const char* stackStart; // the dump's first text
    };
    const Case cases[] = {
        {"null-write", "crash-helper caused an Access Violation (0xc0000005) ", nullptr, "crash-helper",
         "0x"},
        {"divide", "crash-helper caused an Integer Divide by Zero (0xc0000094) ", nullptr, "crash-helper",
         "0x"},
        {"illegal", "crash-helper caused an Illegal Instruction (0xc000001d) ", nullptr, "crash-helper",
         "0x"},
        // The stack pointer of an overflow lies on the guard, or just above it when the fault is
        // the push of a call (where the recursion stops depends on the stack's random start):
        // either the dump says it could not read, or it reads the last words above the guard.
        {"overflow", "crash-helper caused a Stack Overflow (0xc00000fd) ", nullptr, "crash-helper", nullptr},
        {"abort", "crash-helper caused an Unknown exception type (0x40000015) ", nullptr, "libc.so.6", "0x"},
        {"exception", "crash-helper caused a Microsoft C++ Exception (0xe06d7363) ",
         "std::runtime_error: the disc is full", "libc.so.6", "0x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const ProgramRun r = Helper({QString::fromLatin1(c.mode)});
        // Every mode, including abort and an uncaught exception, must end with exit code 255.
        EXPECT_EQ(255, r.exitCode);
        const QString report = Report(r);
        const QStringList lines = report.split(QStringLiteral("\r\n"));
        ASSERT_GT(lines.size(), 3);
        EXPECT_EQ(QString::fromLatin1(c.firstLine), lines[0]);
        int at = 1;
        if (c.nextLine) {
            EXPECT_EQ(QString::fromLatin1(c.nextLine), lines[at]);
            ++at;
        }
        // The module line gives a module name, then a four-digit and a 16-digit hex number
        // separated by a colon, and ends with a full stop.
        EXPECT_TRUE(
            QRegularExpression(QStringLiteral("^in module %1 at [0-9a-f]{4}:[0-9a-f]{16}\\.$").arg(c.module))
                .match(lines[at])
                .hasMatch())
            << lines[at].toStdString();
        for (const char* part :
             {"\r\nException handler called in .\r\nError occurred at ", " processor(s), type ",
              "% memory in use.\r\n", " MBytes user address space free.\r\n", "\r\nContext:\r\nRDI:    0x",
              "\r\nBytes at CS:RIP:\r\n", "\r\nModule 1\r\n"})
            EXPECT_TRUE(report.contains(QString::fromLatin1(part))) << part;
        const QString stack = QStringLiteral("\r\n\r\nStack:\r\n");
        if (c.stackStart)
            EXPECT_TRUE(report.contains(stack + QString::fromLatin1(c.stackStart)));
        else
            EXPECT_TRUE(report.contains(stack + QStringLiteral("Exception encountered during stack dump.\r\n")) ||
                        report.contains(stack + QStringLiteral("0x")));
        EXPECT_TRUE(report.contains(QStringLiteral("/crash-helper\r\nImage Base: 0x")));
        EXPECT_TRUE(QRegularExpression(
                        QStringLiteral("/libc\\.so\\.6\\r\\nImage Base: 0x[0-9a-f]{16}  Image Size: 0x"))
                        .match(report)
                        .hasMatch());
        EXPECT_TRUE(report.endsWith(EndLine(r)));
        // The write-location line must appear in the null-write case and in no other.
        EXPECT_EQ(c.mode == QLatin1String("null-write"),
                  report.contains(QStringLiteral(
                      "\r\nWrite to location 0000000000000000 caused an access violation.\r\n")));
        // With no log open, the sender gets only the program name and the report path.
        EXPECT_EQ(
            (QStringList{QStringLiteral("crash-helper"), ReportPath(r, QStringLiteral("crash-helper"))}),
            RecordedSenderArguments(r));
    }
}

TEST(CrashingPrograms, SenderGetsTheLogAndTheReport) {
    const ProgramRun r = Helper({QStringLiteral("null-write"), QStringLiteral("log")});
    EXPECT_EQ(255, r.exitCode);
    EXPECT_TRUE(Report(r).endsWith(EndLine(r)));
    // With a log open, its path goes between the program name and the report path.
    EXPECT_EQ(
        (QStringList{QStringLiteral("crash-helper"), r.dataHome + QStringLiteral("/crash_helper_log.txt"),
                     ReportPath(r, QStringLiteral("crash-helper"))}),
        RecordedSenderArguments(r));
}

TEST(CrashingPrograms, LongReportIsCompleteWithoutGaps) {
    // 250 extra mapped images and a deep stack make a report far longer than the buffer.
    const ProgramRun r = Helper({QStringLiteral("long")});
    EXPECT_EQ(255, r.exitCode);
    const QString report = Report(r);
    // The report must reach at least this length, so its writing must continue past any single
    // buffer.
    EXPECT_GT(report.size(), 80896);
    EXPECT_TRUE(report.endsWith(EndLine(r)));
    const QRegularExpression module(QStringLiteral("\\r\\nModule (\\d+)\\r\\n"));
    int expected = 0;
    // Module numbers must run 1, 2, 3 and so on with none skipped or repeated.
    for (auto it = module.globalMatch(report); it.hasNext();)
        EXPECT_EQ(++expected, it.next().captured(1).toInt());
    EXPECT_GE(expected, 250);
    EXPECT_GE(report.count(QStringLiteral("/image-")), 250);
    const QList<DumpLine> stack = StackLines(report);
    // 768 lines of 16 bytes cover exactly 12288 bytes of stack, and each address follows the last
    // by 16 with no gap.
    ASSERT_EQ(12288 / 16, stack.size());
    for (qsizetype i = 1; i < stack.size(); ++i)
        ASSERT_EQ(stack[i - 1].address + 16, stack[i].address) << i;
    const auto rsp = QRegularExpression(QStringLiteral("RSP: 0x([0-9a-f]{16})")).match(report);
    ASSERT_TRUE(rsp.hasMatch());
    // The dump starts at the stack pointer recorded in the Context section.
    EXPECT_EQ(rsp.captured(1).toULongLong(nullptr, 16), stack.first().address);
}

TEST(CrashingPrograms, StackDumpEndsAtTheStackTop) {
    const ProgramRun r = Helper({QStringLiteral("thread-stack")});
    EXPECT_EQ(255, r.exitCode);
    const auto top = QRegularExpression(QStringLiteral("stack-top ([0-9a-f]{16})")).match(r.out);
    ASSERT_TRUE(top.hasMatch()) << r.out.toStdString();
    const QList<DumpLine> stack = StackLines(Report(r));
    ASSERT_FALSE(stack.isEmpty());
    EXPECT_LT(stack.size(), 12288 / 16);
    // The dump must stop at the top of the thread's own stack. For example, top 0x...10000 matches
    // a last line at 0x...0fff0 with 4 words, since 0xfff0 + 16 = 0x10000.
    EXPECT_EQ(top.captured(1).toULongLong(nullptr, 16), stack.last().address + 4 * stack.last().words);
}

// The probe makes the handler itself fault. The report then holds one " caused " line with no
// Context section and no end banner, and the sender does not run.
TEST(CrashingPrograms, FaultInsideTheHandlerEndsAtOnce) {
    const ProgramRun r = Helper({QStringLiteral("nested")});
    EXPECT_EQ(255, r.exitCode);
    const QString report = Report(r);
    EXPECT_EQ(1, report.count(QStringLiteral(" caused ")));
    EXPECT_TRUE(
        report.startsWith(QStringLiteral("crash-helper caused an Access Violation (0xc0000005) \r\n")));
    EXPECT_FALSE(report.contains(QStringLiteral("Context:")));
    EXPECT_FALSE(report.contains(QStringLiteral("===== [end of")));
    EXPECT_TRUE(RecordedSenderArguments(r, 1500).isEmpty());
}

TEST(CrashingPrograms, RegisteredChildrenDoNotOutliveTheCrash) {
    const ProgramRun r = Helper({QStringLiteral("child")});
    EXPECT_EQ(255, r.exitCode);
    const auto child = QRegularExpression(QStringLiteral("child (\\d+)")).match(r.out);
    ASSERT_TRUE(child.hasMatch()) << r.out.toStdString();
    const QString stat = QStringLiteral("/proc/%1/stat").arg(child.captured(1));
    QElapsedTimer t;
    t.start();
    // "(sleep)" is checked so a reused pid belonging to another program does not count as the
    // child, and a zombie counts as gone.
    auto alive = [&] {
        QFile f(stat);
        if (!f.open(QIODevice::ReadOnly))
            return false;
        const QString text = QString::fromLocal8Bit(f.readAll());
        return text.contains(QStringLiteral("(sleep)")) &&
               !text.mid(text.lastIndexOf(QLatin1Char(')')) + 2).startsWith(QLatin1Char('Z'));
    };
    while (alive() && t.elapsed() < 5000)
        QThread::msleep(20);
    EXPECT_FALSE(alive());
    // A child that survived is killed so it does not linger for its 600 seconds.
    if (alive())
        ::kill(child.captured(1).toInt(), SIGKILL);
}

TEST(CrashingPrograms, NoSenderUnderADebugger) {
    ProgramRun r = Prepare(QStringLiteral("traced"));
    const QProcessEnvironment env = Environment(r);
    // The environment strings are built before the fork and kept in storage, because envp points
    // into those arrays.
    QList<QByteArray> storage;
    for (const QString& e : env.toStringList())
        storage.append(e.toLocal8Bit());
    std::vector<char*> envp;
    for (QByteArray& e : storage)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    char program[] = CRASH_HELPER;
    char mode[] = "null-write";
    char* argv[] = {program, mode, nullptr};

    const pid_t child = ::fork();
    if (child == 0) {
        // Exit code 99 marks that tracing was refused, and the test then skips.
        if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
            ::_exit(99);
        ::execve(program, argv, envp.data());
        ::_exit(98);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    // The parent acts as the tracer and resumes the child after each stop. It passes on every
    // signal except SIGTRAP, so the helper's own SIGSEGV still reaches its handler. The loop ends
    // once the child exits instead of stopping.
    while (::waitpid(child, &status, 0) == child && WIFSTOPPED(status)) {
        const int signal = WSTOPSIG(status) == SIGTRAP ? 0 : WSTOPSIG(status);
        ::ptrace(PTRACE_CONT, child, nullptr, reinterpret_cast<void*>(static_cast<long>(signal)));
    }
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 99)
        GTEST_SKIP() << "tracing is not permitted here";
    // Under tracing the report is still written in full, but the sender must not run.
    EXPECT_EQ(255, WEXITSTATUS(status));
    EXPECT_TRUE(Report(r).endsWith(EndLine(r)));
    EXPECT_TRUE(RecordedSenderArguments(r, 1500).isEmpty());
}

TEST(CrashingPrograms, WindowProgramCrashingAtStartReports) {
    // A copy away from bin/, so that the stand-in on PATH is the sender it finds.
    ProgramRun r = Prepare(QStringLiteral("window"));
    const QString program = r.home + QStringLiteral("/trovik-dvd-creator");
    ASSERT_TRUE(QFile::copy(QStringLiteral(TROVIK_BIN_DIR "/trovik-dvd-creator"), program));
    QProcessEnvironment env = Environment(r);
    // TROVIK_CRASH_AT=startup is expected to make the program fault as it starts. Its log path
    // under TrovikDVDCreatorPro is then passed to the sender.
    env.insert(QStringLiteral("TROVIK_CRASH_AT"), QStringLiteral("startup"));
    Execute(r, program, {}, env);
    EXPECT_EQ(255, r.exitCode) << r.err.toStdString();
    const QString name = QStringLiteral("trovik-dvd-creator");
    const QString report = Report(r, name);
    EXPECT_TRUE(
        report.startsWith(QStringLiteral("trovik-dvd-creator caused an Access Violation (0xc0000005) \r\n")));
    EXPECT_TRUE(report.endsWith(EndLine(r, name)));
    EXPECT_EQ(
        (QStringList{name, r.dataHome + QStringLiteral("/TrovikDVDCreatorPro/TrovikDVDCreatorPro_log.txt"),
                     ReportPath(r, name)}),
        RecordedSenderArguments(r));
}

// Runs the real trovik-error-report with every display variable removed. It must exit 0 and print
// both paths it was given on stderr; the paths under /d need not exist.
TEST(CrashingPrograms, SenderWithoutDisplayPrintsThePaths) {
    ProgramRun r = Prepare(QStringLiteral("sender"));
    QProcessEnvironment env = Environment(r);
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    Execute(r, QStringLiteral(TROVIK_BIN_DIR "/trovik-error-report"),
            {QStringLiteral("trovik-cli"), QStringLiteral("/d/log.txt"), QStringLiteral("/d/ERRORLOG.TXT")},
            env);
    EXPECT_EQ(0, r.exitCode);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Error report: /d/ERRORLOG.TXT\n"))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("Diagnostic log: /d/log.txt\n")));
}
