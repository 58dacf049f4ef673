// Running an authoring tool: output lines, redirection, exit codes, and a prompt stop.
#include "disc/AuthoringTool.h"

#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <csignal>
#include <thread>

namespace {

bool ProcessGone(pid_t pid) {
    // The process is polled up to 50 times, 20 ms apart, so it has about a second to disappear
    // before the check gives up.
    for (int i = 0; i < 50; ++i) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return true;
        const QByteArray s = stat.readAll();
        // The state letter follows the closing parenthesis of the command name, so ") Z " marks a
        // zombie.
        if (s.contains(") Z ")) // a zombie waiting for init is gone for our purpose
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

TEST(AuthoringTool, ReadsLinesAndRedirectsFiles) {
    const QString dir = testenv::ScratchDir();
    const QString in = QDir(dir).filePath(QStringLiteral("in.txt"));
    const QString out = QDir(dir).filePath(QStringLiteral("out.txt"));
    QFile f(in);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("payload");
    f.close();

    platform::CancelToken never;
    QStringList lines;
    DvdToolRun run;
    // cat copies the redirected input file to the redirected output file. The printf goes to
    // stderr: "\r" and "\n" both end a line, and the final "three" has no newline but must still
    // arrive as a line. Exit code 3 must come back unchanged.
    run.arguments = {QStringLiteral("sh"), QStringLiteral("-c"),
                     QStringLiteral("cat; printf 'one\\rtwo\\n%s' \"$TROVIK_X\" >&2; exit 3")};
    run.extraEnvironment = {QStringLiteral("TROVIK_X=three")};
    run.standardInput = in;
    run.standardOutput = out;
    const DvdToolResult r = RunAuthoringTool(run, [&](const QString& l) { lines << l; }, never);
    EXPECT_EQ(r.end, DvdToolEnd::Exited);
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")}));
    QFile o(out);
    ASSERT_TRUE(o.open(QIODevice::ReadOnly));
    EXPECT_EQ(o.readAll(), QByteArray("payload"));

    // A program that cannot be found ends as StartFailed with an error text, not as an exit code.
    const DvdToolResult m = RunAuthoringTool({{QStringLiteral("no-such-tool-here")}, {}, {}, {}}, nullptr, never);
    EXPECT_EQ(m.end, DvdToolEnd::StartFailed);
    EXPECT_FALSE(m.error.isEmpty());
}

TEST(AuthoringTool, StopEndsASilentChildAndItsGroupPromptly) {
    platform::CancelToken stop;
    pid_t grandchild = -1;
    std::thread stopper;
    QElapsedTimer timer;
    DvdToolRun run;
    // The child starts a silent grandchild, tells its pid, then waits without printing.
    run.arguments = {QStringLiteral("sh"), QStringLiteral("-c"), QStringLiteral("sleep 60 & echo $!; wait")};
    const DvdToolResult r = RunAuthoringTool(
        run,
        [&](const QString& line) {
            // The callback runs once, on the only line; it records the pid and starts the timer
            // and the thread that raises the stop 200 ms later.
            grandchild = line.toInt();
            timer.start();
            stopper = std::thread([&stop] {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                stop.Cancel();
            });
        },
        stop);
    stopper.join();
    EXPECT_EQ(r.end, DvdToolEnd::Stopped);
    // Well under the sleep's 60 seconds, so the stop must have killed the group rather than waited
    // for it.
    EXPECT_LT(timer.elapsed(), 3000);
    ASSERT_GT(grandchild, 0);
    // The grandchild must be gone too, which shows the whole process group was ended, not just the
    // direct child.
    EXPECT_TRUE(ProcessGone(grandchild));
    // A raised token starts nothing more.
    EXPECT_EQ(RunAuthoringTool({{QStringLiteral("true")}, {}, {}, {}}, nullptr, stop).end, DvdToolEnd::Stopped);
}

} // namespace
