// A DVD from the command line on a fresh account: converted, authored and written as a disc
// image into the output folder.
#include "disc/ImageReadBack.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

// Each case runs in its own scratch home. Two inputs give an image named after the job's default
// name, one input an image named after that input; both carry the volume name Video DVD and one
// title per input.
TEST(DvdCli, WritesADiscImageNamedAfterTheJob) {
    const struct {
        QStringList inputs;
        QString image;
        int titles;
    } cases[] = {
        {{QStringLiteral("a.mp4"), QStringLiteral("b.mp4")}, QStringLiteral("Video DVD.iso"), 2},
        {{QStringLiteral("a.mp4")}, QStringLiteral("a.iso"), 1},
    };
    for (const auto& c : cases) {
        const QString home = testenv::ScratchDir(QStringLiteral("home"));
        for (const QString& name : c.inputs)
            ASSERT_TRUE(QFile::copy(testenv::ClipMp4(), home + QLatin1Char('/') + name));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
        env.insert(QStringLiteral("HOME"), home);
        env.remove(QStringLiteral("QT_QPA_PLATFORM")); // the program chooses offscreen itself
        QProcess p;
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(home);
        p.start(QStringLiteral(TROVIK_BIN_DIR "/trovik-cli"),
                QStringList{QStringLiteral("convert"), QStringLiteral("--format"), QStringLiteral("dvd"),
                            QStringLiteral("--device"), QStringLiteral("image"),
                            QStringLiteral("--output-folder"), QStringLiteral("OUT")} +
                    c.inputs);
        // Allows five minutes for conversion, authoring and writing the image.
        ASSERT_TRUE(p.waitForFinished(300000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        ASSERT_EQ(p.exitCode(), 0) << err.toStdString();
        const QString iso = home + QStringLiteral("/OUT/") + c.image;
        EXPECT_TRUE(out.contains(QLatin1Char('"') + iso + QStringLiteral("\" created successfully.")))
            << out.toStdString();
        // The output folder must hold only the image, hidden files included, so no work files are
        // left behind.
        EXPECT_EQ(QDir(home + QStringLiteral("/OUT")).entryList(QDir::Files | QDir::Hidden),
                  QStringList{c.image});
        const disc::DvdReadBack back = disc::ReadDvdVideo(iso);
        EXPECT_TRUE(back.opened);
        EXPECT_EQ(back.titles, c.titles);
        EXPECT_EQ(back.volumeId, QStringLiteral("Video DVD"));
        // The second run, onto a file through the recorder path, is made only for the single-title
        // case.
        if (c.titles != 1)
            continue;
        // The same run onto a file through the recorder code: the image's bytes, then zeros.
        p.start(QStringLiteral(TROVIK_BIN_DIR "/trovik-cli"),
                QStringList{QStringLiteral("convert"), QStringLiteral("--format"), QStringLiteral("dvd"),
                            QStringLiteral("--device"), QStringLiteral("stdio:OUT/disc.img")} +
                    c.inputs);
        ASSERT_TRUE(p.waitForFinished(300000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        // This second run writes into the same OUT folder the first run filled, next to the image
        // it is compared with.
        QFile image(iso), disc(home + QStringLiteral("/OUT/disc.img"));
        ASSERT_TRUE(image.open(QIODevice::ReadOnly) && disc.open(QIODevice::ReadOnly));
        const QByteArray imageBytes = image.readAll();
        EXPECT_TRUE(disc.read(imageBytes.size()) == imageBytes) << "cmp -n <image size> differs";
        // Everything after the image must be zero bytes: a 1000-byte file after a 900-byte image
        // must hold 100 zeros.
        EXPECT_EQ(disc.readAll().count('\0'), disc.size() - imageBytes.size());
    }
}
