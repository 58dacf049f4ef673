// A DVD written into a recorder leaves no file behind: the command still ends with success
// when the disc was written, and with failure when it was not.
#include "formats/FormatTables.h"
#include "platform/OpticalDevices.h"
#include "support/TestEnv.h"
#include "cli/CommandLine.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstdio>

namespace {

// Rewinds to the start, then reads the whole stream in 4096-byte chunks until fread returns 0, and
// closes the file. Each stream can therefore be read only once.
QString ReadAll(std::FILE* f) {
    std::rewind(f);
    QByteArray bytes;
    char chunk[4096];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;)
        bytes.append(chunk, qsizetype(n));
    std::fclose(f);
    return QString::fromLocal8Bit(bytes);
}

} // namespace

// Each case drives a fake recorder through a whole convert run. It checks the exit status, the
// message printed, that a write was attempted, and that the output folder stays empty.
TEST(ConvertToRecorder, ExitStatusFollowsWhetherTheDiscWasWritten) {
    const struct {
        const char* name;
        // The written case passes -1 and the failing case 40. Both values are handed straight to
        // the fake drive.
        int failWriteAtPercent;
        int exit;
        const char* said;
    } cases[] = {
        {"written", -1, kExitOk, "DVD created successfully!"},
        {"the write fails", 40, kExitFailed, "DVD has been Burned With Errors!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fake lives only for this iteration. It is registered globally and must be
        // unregistered before the iteration ends.
        platform::FakeOpticalDevices fake;
        // Zero delay between the fake's steps keeps the run short.
        fake.stepDelayMs = 0;
        fake.drives.push_back({{QStringLiteral("/dev/sr0"), QStringLiteral("FAKE"), QStringLiteral("DVDRW")},
                               platform::kDiscDvdPlusR});
        fake.drives[0].failWriteAtPercent = c.failWriteAtPercent;
        platform::SetOpticalDevices(&fake);
        const QString folder = testenv::ScratchDir(QStringLiteral("out"));
        CliOptions options;
        options.command = QStringLiteral("convert");
        options.format = kFormatDVD;
        options.device = QStringLiteral("/dev/sr0");
        options.outputFolder = folder;
        options.yes = true;
        // The run needs a source clip, although the disc is the only output.
        options.files << testenv::ClipMp4();
        // Both streams are closed by ReadAll after the run.
        std::FILE* out = std::tmpfile();
        std::FILE* err = std::tmpfile();
        const int status = RunCli(options, out, err);
        // Unregisters the fake before it goes out of scope, so nothing keeps pointing at a
        // destroyed object.
        platform::SetOpticalDevices(nullptr);
        // Messages may go to either stream, so both are searched together.
        const QString said = ReadAll(out) + ReadAll(err);
        EXPECT_EQ(status, c.exit) << said.toStdString();
        EXPECT_TRUE(said.contains(QLatin1String(c.said))) << said.toStdString();
        // Even the failing case must have reached the write step. Its failure comes from the
        // drive, not from an earlier refusal.
        EXPECT_TRUE(std::find(fake.drives[0].actions.begin(), fake.drives[0].actions.end(), QStringLiteral("write")) !=
                    fake.drives[0].actions.end());
        // The disc was the run's only output: nothing is left in the output folder.
        EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    }
}
