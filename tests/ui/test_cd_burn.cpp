// A VCD or SVCD conversion through the window model ends in its CDs: here, with no recorder
// connected, one BIN/CUE disc image per CD in the output folder, read back with vcdimager's
// own tools.
#include "ModelTestSupport.h"

#include "formats/FormatTables.h"
#include "platform/OpticalDevices.h"
#include "workflow/SecondEngineSettings.h"

#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// Merges stderr into stdout so callers can search everything a tool prints, waits up to 60
// seconds, and returns whatever was read by then; the exit code is never checked, so callers judge
// a tool only by its text.
QString RunTool(const QString& program, const QStringList& arguments, const QString& folder = QString()) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (!folder.isEmpty())
        p.setWorkingDirectory(folder);
    p.start(program, arguments);
    p.waitForFinished(60000);
    return QString::fromLocal8Bit(p.readAll());
}

// The playing time of the one MPEG track of a disc image.
double TrackSeconds(const QString& cue) {
    // vcdxrip runs with this folder as its working directory, so the tracks it extracts are the
    // ones listed on the next line.
    const QString folder = testenv::ScratchDir(QStringLiteral("rip"));
    RunTool(QStringLiteral("vcdxrip"), {QStringLiteral("--cue-file=") + cue}, folder);
    const QStringList tracks = QDir(folder).entryList({QStringLiteral("*.mpg")}, QDir::Files, QDir::Name);
    // Each disc image must hold exactly one MPEG track; if there is none, 0 is returned so the
    // summed duration check fails instead of calling first() on an empty list.
    EXPECT_EQ(tracks.size(), 1) << cue.toStdString();
    if (tracks.isEmpty())
        return 0;
    return RunTool(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                           QStringLiteral("format=duration"), QStringLiteral("-of"),
                                           QStringLiteral("csv=p=0"), QDir(folder).filePath(tracks.first())})
        .trimmed()
        .toDouble();
}

// Installs an empty fake device list while it lives and uninstalls it on destruction, so every
// case runs with no recorder.
struct NoRecorder {
    platform::FakeOpticalDevices none;
    NoRecorder() { platform::SetOpticalDevices(&none); }
    ~NoRecorder() { platform::SetOpticalDevices(nullptr); }
};

TEST(CdBurn, ConversionEndsInOneDiscImagePerCd) {
    const NoRecorder noRecorder;
    const struct {
        const char* name;
        int format;
        double cdMegabytes; // shrunk to split the 3 s clip
        QStringList images;
        const char* kind;
    } cases[] = {
        {"VCD", kFormatVCD, 600, {QStringLiteral("clip.cue")}, "VCD 2.0 detected"},
        {"SVCD", kFormatSVCD, 600, {QStringLiteral("clip.cue")}, "SVCD detected"},
        {"VCD on two CDs", kFormatVCD, 0.3, {QStringLiteral("clip_1.cue"), QStringLiteral("clip_2.cue")},
         "VCD 2.0 detected"},
    };
    const QString clip = testenv::ClipMp4();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set per case and put back to 600 at the end; at 0.3 MB the 3 second clip cannot fit one
        // CD and is split, giving the clip_1 and clip_2 images.
        SetNctCdCapacityMB(c.cdMegabytes);
        const QString out = testenv::ScratchDir(QStringLiteral("out"));
        TestModel m(out);
        m.dlg.InstallDiscJobs();
        m.dlg.SetOutputFormat(c.format);
        ASSERT_TRUE(m.dlg.AddFile(clip));
        ASSERT_TRUE(m.Convert());
        EXPECT_EQ(m.dlg.LastJobEnd(), JobEnd::Done);
        // The success text is plural only when the case expects more than one image.
        EXPECT_TRUE(m.prompt.Saw(c.images.size() > 1 ? QStringLiteral("CDs created successfully!")
                                                     : QStringLiteral("CD created successfully!")));
        EXPECT_EQ(m.dlg.StatusLine(), QStringLiteral("Ready"));
        EXPECT_TRUE(m.dlg.ControlsEnabled());
        double seconds = 0;
        for (const QString& image : c.images) {
            const QString cue = QDir(out).filePath(image);
            ASSERT_TRUE(QFileInfo::exists(cue)) << QDir(out).entryList().join(' ').toStdString();
            EXPECT_TRUE(m.prompt.Saw(cue));
            EXPECT_TRUE(RunTool(QStringLiteral("vcd-info"), {QStringLiteral("--cue-file"), cue})
                            .contains(QLatin1String(c.kind)));
            // Durations add up across the images, so a split disc must still hold about 3 seconds
            // in total (within 0.3 s).
            seconds += TrackSeconds(cue);
        }
        EXPECT_NEAR(seconds, 3.0, 0.3);
        // Each image is a .cue plus its .bin, so one image leaves 2 files and two leave 4; any
        // intermediate file left behind breaks the count.
        EXPECT_EQ(QDir(out).entryList(QDir::Files).size(), 2 * c.images.size()) << "only the images are left";
    }
    // Restores the default capacity so later tests do not inherit 0.3 MB from the last case.
    SetNctCdCapacityMB(600);
}

} // namespace
