// The window's DVD menu choices: kept in the disc project (a saved project has them), and a
// choice that cannot be used stops a DVD run before anything is converted.
#include "ModelTestSupport.h"

#include "formats/FormatTables.h"

#include <gtest/gtest.h>

#include <QDir>

namespace {

TEST(MenuChoices, AreTheProjectsAndStopADvdRunBeforeEncoding) {
    const QString out = testenv::ScratchDir(QStringLiteral("out"));
    TestModel m(out);
    const QString clip = testenv::ClipMp4();
    ASSERT_TRUE(m.dlg.AddFile(clip));
    ASSERT_TRUE(m.dlg.AddFile(clip));
    EXPECT_TRUE(m.dlg.MenuChoices().look.playAll); // a new project's menu

    DvdMenuChoices c = m.dlg.MenuChoices();
    c.look.heading = QStringLiteral("Our summer");
    c.look.theme = QStringLiteral("night");
    c.afterTitleNext = true;
    c.labels = {QStringLiteral("The beach"), QString()};
    m.dlg.SetMenuChoices(c);
    const DiscProject project = m.dlg.Project();
    EXPECT_EQ(project.menu.heading, QStringLiteral("Our summer"));
    EXPECT_EQ(project.menu.theme, QStringLiteral("night"));
    EXPECT_EQ(project.menu.afterTitle, AfterTitle::NextTitle);
    ASSERT_EQ(project.titles.size(), 2);
    EXPECT_EQ(project.titles[0].label, QStringLiteral("The beach"));
    EXPECT_TRUE(project.titles[1].label.isEmpty());
    EXPECT_EQ(m.dlg.MenuChoices().labels.value(0), QStringLiteral("The beach"));

    // Music that is no sound: said at once, nothing converted.
    const QString notMusic = QDir(testenv::ScratchDir()).filePath(QStringLiteral("music.mp3"));
    QFile f(notMusic);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a sound");
    f.close();
    c.music = notMusic;
    m.dlg.SetMenuChoices(c);
    m.dlg.InstallDiscJobs();
    m.dlg.SetOutputFormat(kFormatDVD);
    ASSERT_TRUE(m.Convert());
    EXPECT_TRUE(m.prompt.Saw(QStringLiteral("is not a sound file"))) ;
    EXPECT_TRUE(QDir(out).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());
}

} // namespace
