// The planning service fits a DVD by the project's choices: the disc's size, the encoding and
// every title's kept audio tracks, and hands the encoder both passes when the disc is full.
#include "formats/OutputFormats.h"
#include "support/TestEnv.h"
#include "workflow/DiscPlanning.h"

#include <gtest/gtest.h>

namespace {
// One hour in milliseconds.
constexpr qint64 kHour = 3600000;
} // namespace

// Checks that the disc size, encoding and kept audio tracks reach PlanDisc's fit text, its encoder
// command lines and its DVD budget.
TEST(DiscPlanningFit, DiscSizeEncodingAndTracksReachThePlan) {
    // A video with three audio streams (1, 2, 3): the titles keep some of them.
    const QString clip = testenv::MakeClip(
        QStringLiteral("three-audio.mkv"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("testsrc=size=320x240:rate=25:duration=2"),
         QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=frequency=440:duration=2"),
         QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=frequency=550:duration=2"),
         QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=frequency=660:duration=2"),
         QStringLiteral("-map"), QStringLiteral("0"), QStringLiteral("-map"), QStringLiteral("1"), QStringLiteral("-map"),
         QStringLiteral("2"), QStringLiteral("-map"), QStringLiteral("3"), QStringLiteral("-c:v"), QStringLiteral("mpeg2video"),
         QStringLiteral("-c:a"), QStringLiteral("mp2")});
    // The clip is made with the encoder named below. An empty path means it could not be made, and
    // the test stops.
    ASSERT_FALSE(clip.isEmpty());
    OutputFormats formats;
    PlanningContext context;
    context.formats = &formats;
    context.encoder = QStringLiteral("ffmpeg");
    // Builds a one-title DVD project of the given length. The title lists keptTracks+1 audio
    // streams numbered from 1, with every stream kept except the last.
    const auto project = [&](qint64 ms, int keptTracks, DiscSize size, EncodingMode mode) {
        DiscProject p;
        p.disc.format = kFormatDVD;
        p.disc.size = size;
        p.disc.encoding = mode;
        ProjectTitle t;
        t.source = clip;
        t.durationMs = ms;
        // For example, keptTracks 2 gives streams 1 and 2 kept and stream 3 not kept, which uses
        // all three of the clip's audio streams.
        for (int i = 0; i < keptTracks + 1; ++i) // one more, not kept
            t.audio.append({i + 1, QString(), i < keptTracks});
        p.titles << t;
        return p;
    };
    // `fit` is only a prefix of the fit text, because the lowered rates are not fixed here.
    // `passes` is the number of command lines.
    const struct {
        const char* what;
        DiscProject project;
        bool refused;
        int passes;
        const char* fit;
    } cases[] = {
        {"short, standard: the format's one pass", project(kHour, 1, DiscSize::Dvd5, EncodingMode::Standard), false, 1,
         "1:00:00 on one DVD-5 at 8.0 Mbit/s"},
        {"short, best: two passes", project(kHour, 1, DiscSize::Dvd5, EncodingMode::Best), false, 2,
         "1:00:00 on one DVD-5 at 8.0 Mbit/s"},
        {"3 h with two kept tracks: lowered", project(3 * kHour, 2, DiscSize::Dvd5, EncodingMode::Standard), false, 2,
         "3:00:00 on one DVD-5 at "},
        {"9 h on DVD-5: refused", project(9 * kHour, 1, DiscSize::Dvd5, EncodingMode::Standard), true, 0, ""},
        {"9 h on DVD-9", project(9 * kHour, 1, DiscSize::Dvd9, EncodingMode::Standard), false, 2,
         "9:00:00 on one DVD-9 at "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const DiscPlan plan = PlanDisc(c.project, context);
        EXPECT_EQ(c.refused, plan.Refused()) << plan.refusal.toStdString();
        if (c.refused) {
            // A refused plan must point the user to the larger disc.
            EXPECT_TRUE(plan.refusal.contains(QStringLiteral("choose DVD-9"))) << plan.refusal.toStdString();
            continue;
        }
        EXPECT_TRUE(plan.fit.text.startsWith(QLatin1String(c.fit))) << plan.fit.text.toStdString();
        const QStringList lines = plan.CommandLines();
        ASSERT_EQ(lines.size(), c.passes);
        // In a two-pass plan the first line runs pass 1, and the second runs pass 2 at exactly the
        // rate the fit promised.
        if (c.passes == 2) {
            EXPECT_TRUE(lines[0].contains(QStringLiteral(" -pass 1 "))) << lines[0].toStdString();
            EXPECT_TRUE(lines[1].contains(QStringLiteral(" -pass 2 "))) << lines[1].toStdString();
            EXPECT_TRUE(lines[1].contains(QStringLiteral(" -b:v %1 ").arg(plan.fit.videoBitRate)));
        } else {
            // A one-pass plan has no pass option at all.
            EXPECT_FALSE(lines[0].contains(QStringLiteral("-pass")));
        }
        ASSERT_TRUE(plan.dvdBudget.has_value());
        // The budget counts only kept tracks, which is one fewer than the title's listed streams.
        EXPECT_EQ(plan.dvdBudget->titles.value(0).audioTracks, c.project.titles[0].audio.size() - 1);
    }
}
