#pragma once
// Names and publication of disc image files. An image is written under a hidden temporary
// name in its destination folder and renamed into place when complete; an existing file is
// never overwritten (the next free name "name(1).iso", "name(2).iso", ... is taken).
#include <QString>
#include <QStringList>

namespace disc {

// The first free "<folder>/<base><ext>" or "<base>(N)<ext>", where every extension of
// `extensions` (".iso", or ".cue" and ".bin" together) is free under the same name.
// Returns the path without extension.
QString UniqueImageBase(const QString& folder, const QString& base, const QStringList& extensions);

// The temporary name beside `finalPath`, a pending output's name of this process
// ("<folder>/.trovik-part-<pid>-discim.<name>"), so that what a killed run left is swept at
// the next start like any other unfinished output.
QString PartialName(const QString& finalPath);

// Moves `from` to `to` without ever replacing a file at `to`; false (and `from` kept) when
// `to` exists or the move failed. Works across file systems (copy, then delete).
bool PublishFile(const QString& from, const QString& to);

} // namespace disc
