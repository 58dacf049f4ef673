// Every failing command of the command-line program says why on standard error and exits
// non-zero; a temporary folder that does not exist is no reason to fail.
#include "CliRunner.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

namespace {

using clitest::CliRun;

CliRun Cli(const QStringList& args, const QString& home, const QString& tmp = QString()) {
    return clitest::RunCli(args, {.home = home, .tmp = tmp});
}

// Builds a 4-second clip through testenv::MakeClip: a 320x240 test pattern at 25 frames a second
// and a sine tone, encoded as MPEG-4 video with AAC audio and cut to the shorter stream; the tests
// treat an empty path as failure to make it.
QString Clip() {
    return testenv::MakeClip(QStringLiteral("failures_4s.mp4"),
                             {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                              QStringLiteral("testsrc=size=320x240:rate=25:duration=4"), QStringLiteral("-f"),
                              QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=duration=4"),
                              QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-c:a"),
                              QStringLiteral("aac"), QStringLiteral("-shortest")});
}

} // namespace

// Each case is a command that cannot succeed, covering convert, dvd-info, extract and clone.
TEST(CliFailures, EveryFailureSaysWhyOnStandardError) {
    const QString clip = Clip();
    ASSERT_FALSE(clip.isEmpty());
    const QString home = testenv::ScratchDir(QStringLiteral("home"));
    const QString scratch = testenv::ScratchDir(QStringLiteral("inputs"));
    // A regular file that is not a video serves as a bad input for convert, dvd-info and clone,
    // and as the parent of the output folder below.
    const QString text = scratch + QStringLiteral("/notes.txt");
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a video\n");
    }
    // An existing folder with nothing in it, given where a disc folder is expected.
    const QString empty = scratch + QStringLiteral("/empty-folder");
    QDir().mkpath(empty);
    const QString missing = scratch + QStringLiteral("/missing");
    const QString underAFile = text + QStringLiteral("/out"); // no folder can be made there
    // The cases cover a missing input, a text file as input, an empty folder as a disc, an output
    // folder that cannot be made (for a plain convert and a DVD image), and two VCD --device
    // values.
    const QStringList cases[] = {
        {QStringLiteral("convert"), missing + QStringLiteral(".avi")},
        {QStringLiteral("convert"), text},
        {QStringLiteral("convert"), QStringLiteral("--output-folder"), underAFile, clip},
        {QStringLiteral("convert"), QStringLiteral("--format"), QStringLiteral("dvd"), QStringLiteral("--device"),
         QStringLiteral("image"), QStringLiteral("--yes"), QStringLiteral("--output-folder"), underAFile, clip},
        {QStringLiteral("convert"), QStringLiteral("--format"), QStringLiteral("vcd"), QStringLiteral("--device"),
         QStringLiteral("/dev/sr9"), clip},
        {QStringLiteral("convert"), QStringLiteral("--format"), QStringLiteral("vcd"), QStringLiteral("--device"),
         QStringLiteral("stdio:") + scratch + QStringLiteral("/disc.img"), clip},
        {QStringLiteral("dvd-info"), missing},
        {QStringLiteral("dvd-info"), text},
        {QStringLiteral("dvd-info"), empty},
        {QStringLiteral("extract"), missing},
        {QStringLiteral("extract"), empty, QStringLiteral("--output-folder"), scratch},
        {QStringLiteral("clone"), missing, QStringLiteral("--target"), QStringLiteral("image")},
        {QStringLiteral("clone"), empty, QStringLiteral("--target"), QStringLiteral("image"),
         QStringLiteral("--output-folder"), scratch},
        {QStringLiteral("clone"), text, QStringLiteral("--target"), QStringLiteral("image"),
         QStringLiteral("--output-folder"), scratch},
    };
    // Only a non-zero exit and some text on standard error are required, not any particular
    // wording.
    for (const QStringList& args : cases) {
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        const CliRun r = Cli(args, home);
        EXPECT_NE(0, r.exitCode);
        // Standard output is printed on failure, since a message sent to the wrong stream shows up
        // there.
        EXPECT_FALSE(r.err.trimmed().isEmpty()) << "stdout: " << r.out.toStdString();
    }
}

// TMPDIR names a folder that does not exist: the disc runs make their work folders in /tmp
// instead, and no message names an empty folder.
TEST(CliFailures, AMissingTemporaryFolderIsNoReasonToFail) {
    const QString clip = Clip();
    ASSERT_FALSE(clip.isEmpty());
    const QString home = testenv::ScratchDir(QStringLiteral("home"));
    // The parent is a real scratch folder, but the child named here is never made, so TMPDIR
    // points at nothing.
    const QString missingTmp = testenv::ScratchDir(QStringLiteral("gone")) + QStringLiteral("/no-such-folder");
    for (const char* format : {"dvd", "vcd"}) {
        SCOPED_TRACE(format);
        const QString out = testenv::ScratchDir(QStringLiteral("out"));
        // Both disc formats run with the same missing TMPDIR, each into a fresh output folder.
        const CliRun r = Cli({QStringLiteral("convert"), QStringLiteral("--format"), QLatin1String(format),
                              QStringLiteral("--device"), QStringLiteral("image"), QStringLiteral("--yes"),
                              QStringLiteral("--output-folder"), out, clip},
                             home, missingTmp);
        EXPECT_EQ(0, r.exitCode) << r.err.toStdString();
        // This text would appear if a message named a work folder whose path came out empty.
        EXPECT_FALSE(r.err.contains(QLatin1String("work folder in \n"))) << r.err.toStdString();
        // At least one file in the output folder shows the run finished its work.
        EXPECT_FALSE(QDir(out).entryList(QDir::Files).isEmpty());
        // The run must not make the missing folder itself; its work folders go elsewhere.
        EXPECT_FALSE(QFileInfo::exists(missingTmp));
    }
}
