/*
 * Helpers for the copy tests that build and check DVD sources from the small fixture. One copy has
 * its two title VOBs grown to a set size, another has its video packs marked scrambled. A third
 * pair reads VIDEO_TS names and compares two folders byte for byte.
 */
#include "CopyTestSupport.h"

#include "disc/DvdSource.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace copytest {

QByteArray FileBytes(const QString& path) {
    QFile f(path);
    // A file that cannot be opened reads as empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString PaddedDvdFolder(int mebibytes) {
    const QString folder = testenv::CopyDvdFolder(testenv::SmallDvd());
    for (const char* name : {"VTS_01_1.VOB", "VTS_02_1.VOB"}) {
        QFile vob(folder + QStringLiteral("/VIDEO_TS/") + QLatin1String(name));
        EXPECT_TRUE(vob.open(QIODevice::ReadWrite));
        // The check makes sure resize grows each VOB rather than cutting it. The cast to qint64
        // comes before the shift so large sizes don't overflow int.
        EXPECT_LT(vob.size(), qint64(mebibytes) << 20);
        EXPECT_TRUE(vob.resize(qint64(mebibytes) << 20));
    }
    return folder;
}

int ScrambleVideoPacks(const QString& vob) {
    QByteArray bytes = FileBytes(vob);
    int marked = 0;
    // Only whole blocks are scanned, so a trailing partial block is ignored.
    for (qsizetype at = 0; at + disc::kDvdBlockSize <= bytes.size(); at += disc::kDvdBlockSize) {
        auto* s = reinterpret_cast<unsigned char*>(bytes.data() + at);
        // Bytes 14..17 hold an MPEG-2 PES start code for video stream 0xE0, right after the
        // 14-byte pack header. Setting 0x10 in byte 20 makes the PES scrambling-control field 01.
        // Zero padding never matches.
        if (s[14] == 0 && s[15] == 0 && s[16] == 1 && s[17] == 0xE0) {
            s[20] |= 0x10;
            ++marked;
        }
    }
    QFile out(vob);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    return marked;
}

QStringList VideoTsNames(const QString& folder) {
    return QDir(folder + QStringLiteral("/VIDEO_TS")).entryList(QDir::Files, QDir::Name);
}

bool SameVideoTs(const QString& folder, const QString& other, QString* difference) {
    const QStringList names = VideoTsNames(folder);
    // An empty list counts as a difference, so two folders that both lack VIDEO_TS never compare
    // equal.
    if (names != VideoTsNames(other) || names.isEmpty()) {
        if (difference)
            *difference = names.join(QLatin1Char(' ')) + QStringLiteral(" vs ") + VideoTsNames(other).join(QLatin1Char(' '));
        return false;
    }
    for (const QString& name : names) {
        if (FileBytes(folder + QStringLiteral("/VIDEO_TS/") + name) != FileBytes(other + QStringLiteral("/VIDEO_TS/") + name)) {
            if (difference)
                *difference = name + QStringLiteral(" differs");
            return false;
        }
    }
    return true;
}

} // namespace copytest
