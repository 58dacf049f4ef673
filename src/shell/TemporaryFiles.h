#pragma once
// Process-wide register of intermediate files and work folders that are deleted after a job
// or at exit.
#include <QString>
#include <QStringList>

class CTemporaryFiles {
public:
    // Appends `path` to the register. Thread-safe.
    static void AddTempFile(const QString& path);
    // Deletes every registered file that still exists, then every registered work folder with
    // everything in it (never following a link), then empties the register. Thread-safe.
    static void DeleteTempFiles();
    // The registered paths, in the order they were added.
    static QStringList Files();

    // Makes a new private work folder of this run inside `parent` (MakePrivateWorkFolder:
    // mkdtemp, mode 0700, "TrovikDVDCreatorPro-<purpose>-<pid>-XXXXXX") and registers it, so
    // that DeleteTempFiles removes it, and at the latest the normal end of the program does.
    // An empty `parent` is the temporary folder, with the fall-backs of MakeTempWorkFolder.
    // Returns its path without a trailing slash; empty (and logged) when it cannot be made,
    // with "Cannot create a work folder in A, B" naming every folder tried in `error`.
    // What a killed run left is removed by the next start (SweepLeftovers). Thread-safe.
    static QString MakeWorkFolder(const QString& parent, const QString& purpose, QString* error = nullptr);
};
