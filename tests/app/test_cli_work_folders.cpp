// DVD runs of the command-line program sharing one temporary folder: with another user's
// planted links, and with a second run of the same user at the same time.
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <csignal>

namespace {

// A DVD run of trovik-cli for a user with its own settings, in the temporary folder `tmp`.
class DvdRun {
public:
    DvdRun(const QString& home, const QString& tmp, const QString& clip) {
        QDir().mkpath(home);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("TMPDIR"), tmp);
        m_process.setProcessEnvironment(env);
        m_process.setWorkingDirectory(home);
        m_out = home + QStringLiteral("/out");
        m_process.start(QStringLiteral(TROVIK_BIN_DIR "/trovik-cli"),
                        {QStringLiteral("convert"), QStringLiteral("--format"), QStringLiteral("dvd"),
                         QStringLiteral("--yes"), QStringLiteral("--output-folder"), m_out, clip});
    }
    // Ctrl-C once the encoder has written into the run's folder in `tmp`.
    void StopWhileConverting(const QString& tmp) {
        for (int i = 0; i < 600 && !HasMpeg(tmp); ++i)
            QThread::msleep(20);
        ::kill(static_cast<pid_t>(m_process.processId()), SIGINT);
    }
    int Finish() {
        m_process.waitForFinished(180000);
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }
    const QString& OutputFolder() const { return m_out; }

private:
    static bool HasMpeg(const QString& tmp) {
        QDirIterator it(tmp, {QStringLiteral("*.mpg")}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            if (it.next(), it.fileInfo().size() > 0)
                return true;
        return false;
    }
    QProcess m_process;
    QString m_out;
};

QStringList Tree(const QString& root) {
    QStringList entries;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << QDir(root).relativeFilePath(it.next());
    entries.sort();
    return entries;
}

QString LongClip() {
    return testenv::MakeClip(QStringLiteral("dvd_source_20s.mp4"),
                             {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                              QStringLiteral("testsrc=size=640x360:rate=25:duration=20"), QStringLiteral("-f"),
                              QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=duration=20"),
                              QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-c:a"),
                              QStringLiteral("aac"), QStringLiteral("-shortest")});
}

} // namespace

// Another user prepared the program's old fixed work folder in the shared temporary folder
// with links into the victim's videos. Stopping a DVD run deletes nothing of them.
TEST(CliWorkFolders, PlantedLinksInTheTemporaryFolderAreNeverFollowed) {
    const QString clip = LongClip();
    ASSERT_FALSE(clip.isEmpty());
    const QString home = testenv::ScratchDir(QStringLiteral("victim"));
    const QString videos = home + QStringLiteral("/Videos");
    QDir().mkpath(videos);
    for (const char* name : {"wedding.mpg", "holiday.avi"}) {
        QFile f(videos + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("precious");
    }
    const QString tmp = testenv::ScratchDir(QStringLiteral("shared-tmp"));
    const QString planted = tmp + QStringLiteral("/TrovikDVDCreatorPro");
    QDir().mkpath(planted + QStringLiteral("/DVD"));
    ASSERT_TRUE(QFile::link(videos, planted + QStringLiteral("/DVD/AUDIO_TS")));
    ASSERT_TRUE(QFile::link(videos, planted + QStringLiteral("/DVD/VIDEO_TS")));

    DvdRun run(home, tmp, clip);
    run.StopWhileConverting(tmp);
    EXPECT_EQ(130, run.Finish());
    EXPECT_EQ((QStringList{"holiday.avi", "wedding.mpg"}), Tree(videos));
    // The run used a folder of its own and removed it; the planted one is as it was.
    EXPECT_EQ((QStringList{"TrovikDVDCreatorPro", "TrovikDVDCreatorPro/DVD", "TrovikDVDCreatorPro/DVD/AUDIO_TS",
                           "TrovikDVDCreatorPro/DVD/VIDEO_TS"}),
              Tree(tmp));
}

// Stopping one DVD run leaves the other run's files alone: it still ends with its disc image.
TEST(CliWorkFolders, TwoRunsAtOnceKeepToTheirOwnFolders) {
    const QString clip = LongClip();
    ASSERT_FALSE(clip.isEmpty());
    const QString home = testenv::ScratchDir(QStringLiteral("user"));
    const QString tmp = testenv::ScratchDir(QStringLiteral("tmp-of-both"));
    DvdRun stopped(home + QStringLiteral("/a"), tmp, clip);
    DvdRun finished(home + QStringLiteral("/b"), tmp, clip);
    stopped.StopWhileConverting(tmp);
    EXPECT_EQ(130, stopped.Finish());
    EXPECT_EQ(0, finished.Finish());
    EXPECT_EQ(QStringList(), Tree(stopped.OutputFolder()));
    EXPECT_EQ(QStringList{"dvd_source_20s.iso"}, Tree(finished.OutputFolder()));
    EXPECT_EQ(QStringList(), Tree(tmp));
}
