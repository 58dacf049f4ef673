#include "ModelTestSupport.h"

#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 20000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

struct PreviewModel {
    TestPrompt prompt;
    CTrovikVideoConverter1Dlg dlg{prompt, testenv::ScratchDir() + QStringLiteral("/s.conf")};
    int pictures = 0;
    PreviewModel() {
        QObject::connect(&dlg, &CTrovikVideoConverter1Dlg::previewPicture, [this](const QVariant&) { ++pictures; });
        dlg.InitPlayer();
        dlg.OnInitDialog();
    }
};

} // namespace

TEST(Preview, PlaysTheSelectionOnlyOnTheConvertTab) {
    PreviewModel m;
    ASSERT_TRUE(m.dlg.AddFile(testenv::ClipMp4()));
    m.dlg.OnSelchangeFileslist(0);
    // The selected file shows its first picture, paused.
    EXPECT_TRUE(m.dlg.IsPreviewOpen());
    EXPECT_FALSE(m.dlg.IsPreviewPlaying());
    ASSERT_TRUE(WaitUntil([&] { return m.pictures > 0; }));

    m.dlg.OnRadioCloneTab();
    m.dlg.OnButtonPlay();
    EXPECT_FALSE(m.dlg.IsPreviewPlaying());
    m.dlg.OnRadioExtractTab();
    m.dlg.OnButtonPlay();
    EXPECT_FALSE(m.dlg.IsPreviewPlaying());

    m.dlg.OnRadioConvertTab();
    m.dlg.OnButtonPlay();
    EXPECT_TRUE(m.dlg.IsPreviewOpen());
    EXPECT_TRUE(m.dlg.IsPreviewPlaying());
    ASSERT_TRUE(WaitUntil([&] { return m.pictures > 3 && m.dlg.PreviewPosition() > 0; }));

    // Another tab pauses it; a new selection shows that file paused at its start and the
    // next Play plays it.
    m.dlg.OnRadioCloneTab();
    EXPECT_FALSE(m.dlg.IsPreviewPlaying());
    EXPECT_EQ(0, m.dlg.PreviewPosition());
    m.dlg.OnRadioConvertTab();
    EXPECT_GT(m.dlg.PreviewPosition(), 0); // the stored position comes back
    m.dlg.OnSelchangeFileslist(0);
    EXPECT_FALSE(m.dlg.IsPreviewPlaying());
    EXPECT_EQ(0, m.dlg.PreviewPosition());
    m.dlg.OnButtonPlay();
    EXPECT_TRUE(m.dlg.IsPreviewPlaying());

    // Playing to the end rewinds to 0 and pauses.
    ASSERT_TRUE(WaitUntil([&] { return !m.dlg.IsPreviewPlaying(); }, 30000));
    EXPECT_EQ(0, m.dlg.PreviewPosition());
}

TEST(Preview, CommandLineFileOpensPausedAndBadFilesFailCleanly) {
    PreviewModel m;
    ASSERT_TRUE(m.dlg.ViewVideo(testenv::ClipMp4()));
    EXPECT_TRUE(m.dlg.IsPreviewOpen());
    EXPECT_FALSE(m.dlg.IsPreviewPlaying());
    ASSERT_TRUE(WaitUntil([&] { return m.pictures > 0; }));

    const QString bad = testenv::ScratchDir() + QStringLiteral("/bad.avi");
    QFile f(bad);
    f.open(QIODevice::WriteOnly);
    f.write("not a video at all");
    f.close();
    EXPECT_FALSE(m.dlg.ViewVideo(bad));
    EXPECT_FALSE(m.dlg.IsPreviewOpen());
    m.dlg.OnSeekVideo(50); // nothing open: the slider goes back to 0
    EXPECT_EQ(0, m.dlg.PreviewPosition());

    // Only regular files are opened: a named pipe nobody writes would block the open for
    // ever, a folder or a device is no video.
    const QString fifo = testenv::ScratchDir() + QStringLiteral("/pipe.avi");
    ASSERT_EQ(0, ::mkfifo(QFile::encodeName(fifo).constData(), 0600));
    for (const QString& path : {fifo, testenv::ScratchDir(), QStringLiteral("/dev/zero")}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_FALSE(m.dlg.ViewVideo(path));
        EXPECT_FALSE(m.dlg.IsPreviewOpen());
    }
}

TEST(Preview, FilesNamedAtStartAreListedAndTheFirstIsShownPaused) {
    PreviewModel m;
    const QString text = testenv::ScratchDir() + QStringLiteral("/notes.mkv");
    QFile f(text);
    f.open(QIODevice::WriteOnly);
    f.write("not a video at all");
    f.close();
    const QString clip = testenv::ClipMp4();
    // A name as typed in the folder the program starts in becomes the whole path.
    const QString here = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(QFileInfo(clip).absolutePath()));
    m.dlg.OpenStartFiles({text, QLatin1Char('"') + clip + QLatin1Char('"'), QFileInfo(clip).fileName()});
    QDir::setCurrent(here);

    EXPECT_EQ((QStringList{clip, clip}), m.dlg.Files().Paths());
    ASSERT_EQ(1u, m.prompt.messages.size()); // the refused file, by name
    EXPECT_EQ(text + " is not a video file or format is not supported!", m.prompt.messages[0].text);
    EXPECT_EQ(0, m.dlg.Files().Selection());
    EXPECT_FALSE(m.dlg.Files().InfoTexts().durationText.isEmpty());
    EXPECT_TRUE(m.dlg.IsPreviewOpen());
    EXPECT_FALSE(m.dlg.IsPreviewPlaying());
    ASSERT_TRUE(WaitUntil([&] { return m.pictures > 0; }));
}
