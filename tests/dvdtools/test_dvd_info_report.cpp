/*
 * Checks the text report built for the small fixture disc, which is opened once as a folder and
 * once as an image. Both must give the label, title, title-set and main-title lines and no mention
 * of encryption. A scratch folder that holds no DVD-Video must give no report and an error saying
 * why.
 */
#include "dvdtools/DvdInfoReport.h"
#include "support/DvdFixture.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

using dvdtools::DvdInfoReport;

TEST(DvdInfoReport, DescribesTheFixtureDisc) {
    const auto& fx = testenv::SmallDvd();
    ASSERT_TRUE(fx.Ok());
    for (const QString& source : {fx.folder, fx.iso}) {
        QString error;
        const auto report = DvdInfoReport(source, error);
        ASSERT_TRUE(report) << error.toStdString();
        // Each expected line is matched as a substring that includes its newline, so the order of
        // the lines is not checked, only that each one appears whole.
        for (const char* line :
             {"Label: TROVIK_TEST\n", "Titles: 3\n",
              "  Title 1: 00:00:03 (3.00 s), title set 1, chapters: 1, audio: AC3 0x80, subtitles: 0\n",
              "  Title 2: 00:00:02 (2.00 s), title set 2, chapters: 1, audio: AC3 0x80, subtitles: 0\n",
              "  Title 3: 00:00:04 (4.00 s), title set 2, chapters: 1, audio: AC3 0x80, subtitles: 0 (main movie, "
              "extracted by default)\n",
              "Title sets: 2\n", "  Title set 2: 2 program chains; VOB files: VTS_02_1.VOB (1.0 MiB)\n",
              "Main title: title 3, 00:00:04 (title set 2)\n"})
            EXPECT_TRUE(report->contains(QLatin1String(line))) << line << "\nin:\n" << report->toStdString();
        EXPECT_FALSE(report->contains(QLatin1String("encrypted")));
    }
    QString error;
    EXPECT_FALSE(DvdInfoReport(testenv::ScratchDir(), error));
    EXPECT_TRUE(error.contains(QLatin1String("holds no DVD-Video folder"))) << error.toStdString();
}
