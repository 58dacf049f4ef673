// DVD sources on the command line: what reaches the terminal, sources that cannot be played,
// and names made of disc labels.
#include "CliRunner.h"
#include "disc/DvdSource.h"
#include "support/DvdFixture.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using clitest::CliRun;

// trovik-cli for a fresh user without a login session (no XDG_RUNTIME_DIR); run as `uid`
// and `gid` when given (root's tests act as another user that way).
CliRun Cli(const QStringList& args, const QString& home, const QString& tmp = QString(), uid_t uid = 0,
           gid_t gid = 0) {
    return clitest::RunCli(args, {.home = home,
                                  .tmp = tmp.isEmpty() ? testenv::ScratchDir(QStringLiteral("tmp")) : tmp,
                                  .withoutSession = true,
                                  .uid = uid,
                                  .gid = gid});
}

QStringList CloneArgs(const QString& source, const QString& out) {
    return {QStringLiteral("clone"), source, QStringLiteral("--target"), QStringLiteral("image"),
            QStringLiteral("--output-folder"), out};
}

} // namespace

TEST(CliDvdSources, NothingFromALibraryReachesTheTerminal) {
    const auto& fx = testenv::SmallDvd();
    ASSERT_TRUE(fx.Ok());
    const QString home = testenv::ScratchDir(QStringLiteral("home"));
    const QStringList runs[] = {
        {QStringLiteral("dvd-info"), fx.iso},
        CloneArgs(fx.folder, home + QStringLiteral("/out")),
        {QStringLiteral("extract"), fx.iso, QStringLiteral("--output-folder"), home + QStringLiteral("/out")},
    };
    for (const QStringList& args : runs) {
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        const CliRun r = Cli(args, home);
        for (const char* noise : {"libdvdread", "libdvdcss", "css library", "Encrypted DVD support", "QStandardPaths",
                                  "XDG_RUNTIME_DIR"}) {
            EXPECT_FALSE(r.out.contains(QLatin1String(noise), Qt::CaseInsensitive)) << r.out.toStdString();
            EXPECT_FALSE(r.err.contains(QLatin1String(noise), Qt::CaseInsensitive)) << r.err.toStdString();
        }
        if (args.first() == QLatin1String("dvd-info")) {
            EXPECT_EQ(r.exitCode, 0);
            EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
        }
        EXPECT_TRUE(r.log.contains(QLatin1String("libdvdread: "))) << "the library's messages are logged";
    }
}

TEST(CliDvdSources, ASourceThatCannotBePlayedIsRefused) {
    const auto& fx = testenv::SmallDvd();
    ASSERT_TRUE(fx.Ok());
    const QString home = testenv::ScratchDir(QStringLiteral("home"));
    const QString out = home + QStringLiteral("/out");

    const QString noVideo = testenv::CopyDvdFolder(fx);
    ASSERT_TRUE(QFile::remove(noVideo + QStringLiteral("/VIDEO_TS/VTS_01_1.VOB")));
    const CliRun clone = Cli(CloneArgs(noVideo, out), home);
    EXPECT_NE(clone.exitCode, 0);
    EXPECT_TRUE(clone.err.contains(QLatin1String("VTS_01_1.VOB is missing or empty"))) << clone.err.toStdString();
    EXPECT_FALSE(clone.err.contains(QLatin1String("successfully"))) << clone.err.toStdString();
    EXPECT_TRUE(QDir(out).entryList(QDir::Files | QDir::Hidden).isEmpty());

    const QString noManager = testenv::CopyDvdFolder(fx);
    for (const char* name : {"/VIDEO_TS/VIDEO_TS.IFO", "/VIDEO_TS/VIDEO_TS.BUP"}) {
        QFile f(noManager + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(2048, 'x'));
    }
    for (const QStringList& args : {QStringList{QStringLiteral("dvd-info"), noManager}, CloneArgs(noManager, out)}) {
        SCOPED_TRACE(args.first().toStdString());
        const CliRun r = Cli(args, home);
        EXPECT_NE(r.exitCode, 0);
        EXPECT_TRUE(r.err.contains(QLatin1String("cannot be read"))) << r.err.toStdString();
        EXPECT_FALSE(r.out.contains(QLatin1String("Main title:"))) << r.out.toStdString();
    }
}

// A folder's name is its label: the image is named after it and the copy carries it as its
// volume label, cut to the 32 bytes genisoimage takes.
TEST(CliDvdSources, LabelsGiveCleanImageNamesAndVolumeLabels) {
    const auto& fx = testenv::SmallDvd();
    ASSERT_TRUE(fx.Ok());
    const QString cjk32 = QString(32, QChar(0x6620));
    const struct {
        QString folderName;
        QString image;
        QString label;
    } cases[] = {
        {cjk32, cjk32 + QStringLiteral(".iso"), QString(10, QChar(0x6620))},
        {QStringLiteral("Line\nBreak"), QStringLiteral("Line_Break.iso"), QStringLiteral("Line_Break")},
        {QStringLiteral(".hidden"), QStringLiteral("hidden.iso"), QStringLiteral("hidden")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.image.toStdString());
        const QString home = testenv::ScratchDir(QStringLiteral("home"));
        const QString source = home + QLatin1Char('/') + c.folderName;
        ASSERT_TRUE(QDir().rename(testenv::CopyDvdFolder(fx), source));
        const QString out = home + QStringLiteral("/out");
        const CliRun r = Cli(CloneArgs(source, out), home);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList{c.image});
        QString error;
        const auto image = disc::DvdSource::Open(out + QLatin1Char('/') + c.image, error);
        ASSERT_TRUE(image) << error.toStdString();
        EXPECT_EQ(image->Label(), c.label);
    }
}

// Extract into a folder the user cannot write is refused at once, before the title is merged,
// with the reason on standard error; nothing is left in the temporary folder. Root may write
// anywhere, so root's run is made as the user nobody.
TEST(CliDvdSources, ExtractIntoAFolderItCannotWriteFailsBeforeTheMerge) {
    const auto& fx = testenv::SmallDvd();
    ASSERT_TRUE(fx.Ok());
    uid_t uid = 0;
    gid_t gid = 0;
    if (::geteuid() == 0) {
        const passwd* pw = ::getpwnam("nobody");
        if (!pw)
            GTEST_SKIP() << "no user nobody to run as";
        uid = pw->pw_uid;
        gid = pw->pw_gid;
    }
    // The run's own folders, in a folder of that user's in the system's temporary folder (the
    // tests' own temporary folder is private to the user running them).
    QTemporaryDir own(QStringLiteral("/tmp/trovik-readonly-XXXXXX"));
    ASSERT_TRUE(own.isValid());
    const QString home = own.filePath(QStringLiteral("home"));
    const QString tmp = own.filePath(QStringLiteral("tmp"));
    const QString readOnly = own.filePath(QStringLiteral("read-only"));
    for (const QString& folder : {own.path(), home, tmp, readOnly}) {
        QDir().mkpath(folder);
        ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), uid ? uid : ::geteuid(), uid ? gid : ::getegid()), 0);
    }
    ASSERT_EQ(::chmod(QFile::encodeName(readOnly).constData(), 0555), 0);
    // The tests' own temporary folder is private: that user reads a copy of the disc in its folder.
    const QString iso = own.filePath(QStringLiteral("disc.iso"));
    ASSERT_TRUE(QFile::copy(fx.iso, iso));
    ASSERT_EQ(::chmod(QFile::encodeName(iso).constData(), 0644), 0);
    const CliRun r = Cli({QStringLiteral("extract"), iso, QStringLiteral("--output-folder"), readOnly}, home, tmp,
                         uid, gid);
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("The output folder %1 cannot be written").arg(readOnly)))
        << r.err.toStdString();
    EXPECT_FALSE(r.out.contains(QLatin1String("Merge DVD video files"))) << r.out.toStdString();
    EXPECT_FALSE(r.log.contains(QLatin1String("Merging file"))) << "refused before the merge";
    EXPECT_TRUE(QDir(readOnly).isEmpty());
    const QStringList left = QDir(tmp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                                 .filter(QStringLiteral("extract"));
    EXPECT_TRUE(left.isEmpty()) << left.join(QLatin1Char(' ')).toStdString();
}

// With TMPDIR naming a folder that does not exist, Extract merges in a work folder of its own
// in /tmp (else the home folder), never at the root, and leaves nothing there.
TEST(CliDvdSources, ExtractWithAMissingTemporaryFolderMergesInAFallbackFolder) {
    const auto& fx = testenv::SmallDvd();
    ASSERT_TRUE(fx.Ok());
    const QString home = testenv::ScratchDir(QStringLiteral("home"));
    const QString out = testenv::ScratchDir(QStringLiteral("out"));
    const QString missing = testenv::ScratchDir(QStringLiteral("gone")) + QStringLiteral("/no-such-folder");
    const CliRun r = Cli({QStringLiteral("extract"), fx.iso, QStringLiteral("--output-folder"), out}, home, missing);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(QDir(out).entryList(QDir::Files).size(), 1);
    const QRegularExpression named(QStringLiteral("MakeTempFileName: (\\S+)"));
    const QRegularExpressionMatch m = named.match(r.log);
    ASSERT_TRUE(m.hasMatch()) << r.log.toStdString();
    const QString merge = m.captured(1);
    const QString workFolder = QFileInfo(merge).path();
    EXPECT_TRUE(QFileInfo(workFolder).path() == QLatin1String("/tmp") || QFileInfo(workFolder).path() == home)
        << merge.toStdString();
    EXPECT_TRUE(r.log.contains(QStringLiteral("instead of %1").arg(missing))) << "the log names the folder";
    EXPECT_FALSE(QFileInfo::exists(merge));
    EXPECT_FALSE(QFileInfo::exists(workFolder));
    EXPECT_FALSE(QFileInfo::exists(missing));
}
