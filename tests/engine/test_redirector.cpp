// The child process: joined output in small chunks, its exit code, and its end.
#include "EngineTestSupport.h"

#include "engine/Redirector.h"

#include <QThread>

#include <cerrno>
#include <csignal>
#include <fstream>

using namespace enginetest;

namespace {

// This marker arrives as the final chunk, after everything the child printed.
constexpr std::string_view kEnded = "\r\n<TEST INFO>: Child process ended\r\n";

// The subclass records output chunks and error text. Close reads the child's exit code before
// handing over to the base Close.
class RecordingRedirector : public CRedirector {
public:
    std::vector<std::string> chunks;
    std::string errors;
    int exitCode = -1;
    bool throwOnOutput = false;

    // The chunk is recorded before the throw, so a failing reader still leaves a trace of what it
    // got.
    void WriteStdOut(std::string_view text) override {
        chunks.emplace_back(text);
        if (throwOnOutput)
            throw std::runtime_error("reader gave up");
    }
    void WriteStdError(std::string_view text) override { errors += text; }
    void Close() override {
        GetChildExitCode(exitCode);
        CRedirector::Close();
    }
    std::string All() const {
        std::string all;
        for (const auto& c : chunks)
            all += c;
        return all;
    }
};

// A missing file gives -1. Unreadable content converts to 0, which the callers' checks for a value
// above zero also reject.
pid_t ReadPid(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    return static_cast<pid_t>(f.readAll().trimmed().toInt());
}

} // namespace

// Output and error come back as one stream, in the child's order. The 1000 bytes of x are split
// into chunks of at most 255 bytes. Exit code 3 is read at Close, and afterwards the process id is
// back to -1.
TEST(Redirector, JoinsOutputAndErrorInSmallChunksUntilTheEnd) {
    const QString dir = testenv::ScratchDir("redirect");
    const QString script = WriteScript(dir, "child",
                                       "printf 'out\\n'; printf 'err\\n' >&2; "
                                       "printf '%.0sx' {1..1000}; exit 3");
    RecordingRedirector r;
    ASSERT_TRUE(r.Open("child", {script}));
    ASSERT_FALSE(r.chunks.empty());
    for (const auto& c : r.chunks)
        EXPECT_LE(c.size(), 255u);
    EXPECT_EQ(kEnded, r.chunks.back());
    EXPECT_EQ("out\nerr\n" + std::string(1000, 'x') + std::string(kEnded), r.All());
    EXPECT_EQ(3, r.exitCode);
    EXPECT_EQ(-1, r.ChildProcessId());
}

TEST(Redirector, StandardInputIsAnOpenPipe) {
    const QString dir = testenv::ScratchDir("redirect");
    // A read that ends by its time limit (status above 128), not by end of file (status 1).
    const QString script = WriteScript(dir, "child", "read -r -t 0.2 _; echo \"rc=$?\"");
    RecordingRedirector r;
    ASSERT_TRUE(r.Open("child", {script}));
    // 142 is above 128, so the read ended by its time limit and standard input was still open.
    EXPECT_EQ("rc=142\n" + std::string(kEnded), r.All());
}

TEST(Redirector, MissingProgramFailsToOpen) {
    RecordingRedirector r;
    // A program that cannot start makes Open return false. The cause goes to the error stream, and
    // no output chunk or end marker is produced.
    EXPECT_FALSE(r.Open("\"/nonexistent/encoder\"", {"/nonexistent/encoder"}));
    EXPECT_EQ("Redirect console error: 2\r\n", r.errors);
    EXPECT_TRUE(r.chunks.empty());
}

// The reader's exception passes out of Open. Before that, both the child and the sleep it started
// in the background must be gone.
TEST(Redirector, ReaderFailureEndsTheChildAndItsHelpers) {
    const QString dir = testenv::ScratchDir("redirect");
    const QString script = WriteScript(dir, "child",
                                       QString("echo $$ > '%1/pid'; sleep 60 & echo $! > '%1/helper'; "
                                               "while :; do echo tick; %2; done")
                                           .arg(dir, kNap));
    RecordingRedirector r;
    r.throwOnOutput = true;
    EXPECT_THROW(r.Open("child", {script}), std::runtime_error);
    const pid_t child = ReadPid(dir + "/pid");
    ASSERT_GT(child, 0);
    EXPECT_TRUE(testenv::ProcessGone(child, 5000));
    const pid_t helper = ReadPid(dir + "/helper");
    ASSERT_GT(helper, 0); // started before the first output line
    EXPECT_TRUE(testenv::ProcessGone(helper, 5000));
    EXPECT_EQ(-1, r.ChildProcessId());
    EXPECT_EQ(-1, r.exitCode); // killed: no exit code
}
