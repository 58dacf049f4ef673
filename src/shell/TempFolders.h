#pragma once
// Clearing of work folders and names for temporary files. Nothing here asks the user;
// deletions are permanent.
#include <QString>
#include <QStringList>

// Clears up after a conversion or disc job: deletes `filesToDelete` (failures ignored), then in
// `workFolder` empties DVD/AUDIO_TS (created again) and DVD/VIDEO_TS, and deletes the job's
// leftovers lying directly in it: authoring output "mpexout_*.vob", the menu files "vizavivura*"
// and every "*.mpg". An empty or missing work folder is left alone.
void CleanTempFiles(const QStringList& filesToDelete, const QString& workFolder);

// Deletes every file below `folder`, at any depth; the folders stay. A symbolic link is deleted
// as a link, never followed. False when the folder cannot be read or a file of the folder
// itself could not be deleted (sub-folders do not count).
bool EmptyDir(const QString& folder);

// Deletes `folder` with everything in it, read-only entries included. Does nothing when the
// folder does not exist; failures are ignored.
void RemoveFolder(const QString& folder);

// A path in the system's temporary folder (QDir::tempPath(), which honours TMPDIR) named
// "__" + 8 upper-case hexadecimal digits + "__", with nothing of that name there yet.
QString MakeTempFileName();
