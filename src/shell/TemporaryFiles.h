#pragma once
// Process-wide register of intermediate files that are deleted after a job or at exit.
#include <QString>
#include <QStringList>

class CTemporaryFiles {
public:
    // Appends `path` to the register. Thread-safe.
    static void AddTempFile(const QString& path);
    // Deletes every registered file that still exists, then empties the register.
    static void DeleteTempFiles();
    // The registered paths, in the order they were added.
    static QStringList Files();
};
