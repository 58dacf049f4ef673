// Child processes: output, exit status, working folder and environment, and every way a run
// ends early (cancel, silence, a failing reader) leaving no process behind.
#include "platform/ChildGroups.h"
#include "platform/ChildProcess.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <chrono>
#include <csignal>
#include <fstream>
#include <thread>

using platform::ChildResult;
using platform::ChildLaunch;
using End = platform::ChildResult::End;
using Clock = std::chrono::steady_clock;

namespace {

// Runs the script through bash -c, so cases can use redirections, traps and background jobs.
ChildLaunch Bash(const std::string& script) {
    ChildLaunch launch;
    launch.argv = {"bash", "-c", script};
    return launch;
}

// A one-element argv; the cases below show that a bare name matching no program fails with ENOENT.
ChildLaunch Program(const std::string& name) {
    ChildLaunch launch;
    launch.argv = {name};
    return launch;
}

// What one run gave: the result, every output chunk joined, and the wall time used by the timing
// checks.
struct Outcome {
    ChildResult result;
    std::string output;
    double seconds = 0;
};

Outcome RunIt(const ChildLaunch& launch, const platform::CancelToken* cancel = nullptr) {
    Outcome run;
    const auto start = Clock::now();
    // Appends each chunk as it arrives, so the joined output keeps arrival order across both
    // streams.
    run.result = platform::RunChild(launch, [&](std::string_view chunk) { run.output += chunk; }, cancel);
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return run;
}

// Returns -1 when the file is missing; unparsable text becomes 0, which callers reject with
// ASSERT_GT.
pid_t ReadPid(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    return static_cast<pid_t>(f.readAll().trimmed().toInt());
}

} // namespace

TEST(ChildProcess, JoinsOutputAndReportsTheExitStatus) {
    const QString dir = testenv::ScratchDir("child");
    // Exit code 3 shows the status is carried through; EXTRA shows a variable can be added, and
    // HOME shows an inherited one can be overridden.
    ChildLaunch launch = Bash("printf out; printf err >&2; pwd; echo \"$EXTRA/$HOME\"; exit 3");
    launch.workdir = dir.toStdString();
    launch.env = {{"EXTRA", "added"}, {"HOME", "/replaced"}};
    // Two-byte chunks force many callbacks, so joining them must neither drop nor reorder bytes.
    launch.chunkSize = 2;
    const Outcome run = RunIt(launch);
    EXPECT_EQ(End::Exited, run.result.end);
    EXPECT_EQ(3, run.result.exitCode);
    EXPECT_TRUE(run.result.outputEnded);
    // pwd prints the canonical path, so the scratch folder is canonicalized before comparing.
    EXPECT_EQ("outerr" + QDir(dir).canonicalPath().toStdString() + "\nadded//replaced\n", run.output);
}

TEST(ChildProcess, StartFailuresAreReportedWithTheirError) {
    struct Case {
        const char* name;
        ChildLaunch launch;
        int error;
    };
    ChildLaunch missingDir = Bash("true");
    missingDir.workdir = "/nonexistent/folder";
    // An empty argv also ends as FailedToStart with ENOENT.
    const Case cases[] = {
        {"missing program", Program("/nonexistent/program"), ENOENT},
        {"unknown name", Program("no-such-program-anywhere"), ENOENT},
        {"missing working folder", missingDir, ENOENT},
        {"empty argument vector", ChildLaunch{}, ENOENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome run = RunIt(c.launch);
        EXPECT_EQ(End::FailedToStart, run.result.end);
        EXPECT_EQ(c.error, run.result.error);
        EXPECT_TRUE(run.output.empty());
    }
}

// A stop or a silence limit ends a child that prints nothing, with its helpers, quickly;
// one that ignores SIGTERM is killed after the grace.
TEST(ChildProcess, CancelAndSilenceEndSilentChildrenAndTheirGroup) {
    struct Case {
        const char* name;
        const char* script;
        bool cancel;       // raise the token after 0.3 s
        int silenceMs;     // 0: none
        int graceMs;
        End end;
        double atMost;     // seconds, generous: the fault is a wait of 10 s
    };
    // With a 300 ms grace, the kill after an ignored SIGTERM comes at about 0.6 s. "exec >&- 2>&-"
    // closes all output while the child keeps running, so only the silence limit can end it.
    const Case cases[] = {
        {"cancel, silent child", "sleep 10", true, 0, 2000, End::Cancelled, 1.5},
        {"cancel after output", "echo started; sleep 10", true, 0, 2000, End::Cancelled, 1.5},
        {"cancel, SIGTERM ignored", "trap '' TERM; sleep 10", true, 0, 300, End::Cancelled, 2.0},
        {"silence limit", "echo one; sleep 10", false, 300, 2000, End::Silent, 1.5},
        {"output ended, child lingers", "exec >&- 2>&-; sleep 10", false, 300, 2000, End::Silent, 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString dir = testenv::ScratchDir("silent");
        // The script records its own pid and a background helper's pid before the case body. The
        // helper's 30 s sleep would outlive the run unless the whole group is ended.
        ChildLaunch launch = Bash(QString("echo $$ > '%1/pid'; sleep 30 & echo $! > '%1/helper'; %2")
                                  .arg(dir, c.script)
                                  .toStdString());
        launch.silenceLimitMs = c.silenceMs;
        launch.graceMs = c.graceMs;
        platform::CancelToken token;
        std::thread stopper;
        if (c.cancel)
            stopper = std::thread([&token] {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                token.Cancel();
            });
        const Outcome run = RunIt(launch, &token);
        if (stopper.joinable())
            stopper.join();
        EXPECT_EQ(c.end, run.result.end);
        EXPECT_LT(run.seconds, c.atMost);
        const pid_t child = ReadPid(dir + "/pid");
        const pid_t helper = ReadPid(dir + "/helper");
        ASSERT_GT(child, 0);
        ASSERT_GT(helper, 0);
        // Signal 0 only tests whether the pid exists.
        EXPECT_EQ(-1, ::kill(child, 0)); // reaped: not even a zombie
        // The helper was never a direct result of the run, so its absence shows the group was
        // ended too.
        EXPECT_TRUE(testenv::ProcessGone(helper));
    }
}

TEST(ChildProcess, RaisedTokenStopsTheNextRunAtOnceUntilReset) {
    platform::CancelToken token;
    // A token raised before the run ends it at once; Reset lowers it again for reuse.
    token.Cancel();
    EXPECT_TRUE(token.IsCancelled());
    EXPECT_EQ(End::Cancelled, RunIt(Bash("sleep 10"), &token).result.end);
    token.Reset();
    EXPECT_FALSE(token.IsCancelled());
    const Outcome run = RunIt(Bash("echo done"), &token);
    EXPECT_EQ(End::Exited, run.result.end);
    EXPECT_EQ("done\n", run.output);
}

// A child token stops with its parent (also a silent child run polling it) and may stop alone
// without raising its parent or its siblings.
TEST(ChildProcess, ChildTokenFollowsItsParentAndStopsAlone) {
    platform::CancelToken job;
    // A token built with a parent pointer also reports cancelled when any ancestor is.
    platform::CancelToken part(&job);
    platform::CancelToken sibling(&job);
    platform::CancelToken grandchild(&part);
    EXPECT_FALSE(part.IsCancelled());

    part.Cancel();
    EXPECT_TRUE(part.IsCancelled());
    EXPECT_TRUE(grandchild.IsCancelled());
    EXPECT_FALSE(job.IsCancelled());
    EXPECT_FALSE(sibling.IsCancelled());
    part.Reset();
    EXPECT_FALSE(grandchild.IsCancelled());

    std::thread stopper([&job] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        job.Cancel();
    });
    // The run polls only the grandchild, and cancelling job two levels up reaches it.
    const Outcome run = RunIt(Bash("sleep 10"), &grandchild);
    stopper.join();
    EXPECT_EQ(End::Cancelled, run.result.end);
    EXPECT_LT(run.seconds, 1.5);
    EXPECT_TRUE(part.IsCancelled());
    EXPECT_TRUE(sibling.IsCancelled());
    // Reset lowers only a token's own request: the parent's still holds.
    part.Reset();
    EXPECT_TRUE(part.IsCancelled());
    job.Reset();
    EXPECT_FALSE(grandchild.IsCancelled());
}

TEST(ChildProcess, QuitKeyReachesStandardInput) {
    ChildLaunch launch = Bash("trap '' TERM; read -r -n 1 key; echo \"got $key\"; exit 0");
    // The script ignores SIGTERM and waits for one character, so ending in under 1.5 s shows the
    // stop was delivered as a key on standard input.
    launch.stopStyle = platform::StopStyle::QuitKey;
    launch.graceMs = 5000; // without the key the run would last this long
    platform::CancelToken token;
    token.Cancel();
    const Outcome run = RunIt(launch, &token);
    EXPECT_EQ(End::Cancelled, run.result.end);
    EXPECT_LT(run.seconds, 1.5);
}

TEST(ChildProcess, ReaderFailureKillsTheGroupAndPassesTheException) {
    const QString dir = testenv::ScratchDir("reader");
    ChildLaunch launch = Bash(QString("echo $$ > '%1/pid'; while :; do echo tick; sleep 0.05; done").arg(dir).toStdString());
    platform::ChildProcess child;
    // Start and Run are separate calls, so the pid can be read between them.
    ASSERT_TRUE(child.Start(launch));
    const pid_t pid = child.Pid();
    // The reader throws on the first tick; Run must end the child before letting the exception
    // out.
    EXPECT_THROW(child.Run([](std::string_view) { throw std::runtime_error("reader gave up"); }, nullptr),
                 std::runtime_error);
    // Once the child is gone, Pid() reports -1.
    EXPECT_EQ(-1, child.Pid());
    EXPECT_EQ(-1, ::kill(pid, 0));
}

// A child writes files it never opens by name: its standard output and a /dev/fd/N name go
// to descriptors the caller opened; standard error still reaches the output callback, and
// no other descriptor of ours leaks into the child.
TEST(ChildProcess, HandsOverDescriptorsForStandardStreamsAndDevFd) {
    const QString dir = testenv::ScratchDir();
    const auto openFile = [&](const char* name, int flags) {
        // Each descriptor is close-on-exec, so only those handed over explicitly may reach the
        // child.
        return ::open(QDir(dir).filePath(QLatin1String(name)).toLocal8Bit().constData(), flags | O_CLOEXEC, 0600);
    };
    {
        QFile in(QDir(dir).filePath(QStringLiteral("in")));
        ASSERT_TRUE(in.open(QIODevice::WriteOnly));
        in.write("input-bytes");
    }
    const int in = openFile("in", O_RDONLY);
    const int out = openFile("out", O_WRONLY | O_CREAT | O_EXCL);
    const int side = openFile("side", O_WRONLY | O_CREAT | O_EXCL);
    // Opened but never handed over; it must not appear in the child's descriptor listing.
    const int stray = openFile("stray", O_WRONLY | O_CREAT | O_EXCL);
    ASSERT_GE(in, 3);
    ASSERT_GE(side, 3);
    // cat copies standard input to standard output, and both go to files, so the input bytes must
    // never reach the callback.
    ChildLaunch launch = Bash("cat; echo to-err >&2; echo side-bytes > /dev/fd/" + std::to_string(side) +
                              "; ls /proc/self/fd >&2");
    launch.stdinFd = in;
    launch.stdoutFd = out;
    launch.passFds = {side};
    const Outcome run = RunIt(launch);
    for (int fd : {in, out, side, stray})
        ::close(fd);
    EXPECT_TRUE(run.result.Succeeded());
    EXPECT_NE(run.output.find("to-err"), std::string::npos);
    EXPECT_EQ(run.output.find("input-bytes"), std::string::npos);
    // 0, 1, 2, the handed-over one and the listing's own descriptor only.
    EXPECT_EQ(run.output.find("\n" + std::to_string(stray) + "\n"), std::string::npos) << run.output;
    const auto content = [&](const char* name) {
        QFile f(QDir(dir).filePath(QLatin1String(name)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    EXPECT_EQ(content("out"), QByteArray("input-bytes"));
    EXPECT_EQ(content("side"), QByteArray("side-bytes\n"));

    ChildLaunch low = Bash("true");
    // Descriptor 2 is already a standard stream, and handing it over as an extra one makes the
    // start fail.
    low.passFds = {2};
    EXPECT_EQ(RunIt(low).result.end, End::FailedToStart);
}

TEST(ChildProcess, DetachedProgramOutlivesItsStarterAndReportsExecFailure) {
    const QString mark = QDir(testenv::ScratchDir()).filePath(QStringLiteral("mark"));
    // After 0.2 s bash writes its parent's pid; by then its starter has ended, so that parent is
    // not this process.
    ASSERT_TRUE(platform::StartDetached({"bash", "-c", "sleep 0.2; echo $PPID > '" + mark.toStdString() + "'"}));
    // Polls at most 300 × 10 ms, which is 3 s.
    for (int i = 0; i < 300 && ReadPid(mark) <= 0; ++i)
        QThread::msleep(10);
    // Not our child: it was handed over when its starter ended at once.
    EXPECT_GT(ReadPid(mark), 0);
    EXPECT_NE(::getpid(), ReadPid(mark));
    // errno is cleared so that an ENOENT afterwards can only come from this call.
    errno = 0;
    EXPECT_FALSE(platform::StartDetached({"/no/such/program"}));
    EXPECT_EQ(errno, ENOENT);
}
