#pragma once
// Sources for the copy and Clone tests, made from the small DVD fixture.
#include "support/DvdFixture.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace copytest {

QByteArray FileBytes(const QString& path);

// A copy of the small fixture whose two title VOB files (VTS_01_1.VOB, VTS_02_1.VOB) are
// padded with empty blocks to `mebibytes` MiB each, so that a copy reports progress and can
// be stopped inside each of them. Returns the folder holding VIDEO_TS.
QString PaddedDvdFolder(int mebibytes);

// Marks the video packs of `vob` as scrambled, as a protected disc's are; the count marked.
int ScrambleVideoPacks(const QString& vob);

// The file names of the VIDEO_TS folder under `folder` (sorted), and whether each of them is
// byte-identical to the file of the same name under `other`.
QStringList VideoTsNames(const QString& folder);
bool SameVideoTs(const QString& folder, const QString& other, QString* difference = nullptr);

} // namespace copytest
