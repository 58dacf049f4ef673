#pragma once
// Clearing of work folders and names for temporary files. Nothing here asks the user;
// deletions are permanent.
#include <QString>
#include <QStringList>

// Clears up after a conversion or disc job: deletes `filesToDelete` (failures ignored), then in
// `workFolder` empties DVD/AUDIO_TS (created again) and DVD/VIDEO_TS, and deletes the job's
// leftovers lying directly in it: authoring output "mpexout_*.vob", the menu files "vizavivura*"
// and every "*.mpg". An empty or missing work folder is left alone. Nothing is followed: a
// symbolic link in the list, in the folder or in place of DVD, AUDIO_TS or VIDEO_TS is at
// most deleted as a link (see EmptyDirNoFollow). The work folder is meant to be a private one
// of this run (MakePrivateWorkFolder), so that no other run's files are in it.
void CleanTempFiles(const QStringList& filesToDelete, const QString& workFolder);

// Deletes every file below `folder`, at any depth; the folders stay. A symbolic link is deleted
// as a link, never followed, and a `folder` that is itself a link is left alone. False when
// the folder cannot be read or a file of the folder itself could not be deleted (sub-folders
// do not count).
bool EmptyDir(const QString& folder);

// Deletes `folder` with everything in it, read-only entries included, never following a
// symbolic link. Does nothing when the folder does not exist or is a link; failures are ignored.
void RemoveFolder(const QString& folder);

// The folders this run's temporary files may go in, best first and without repeats: the
// temporary folder as the user named it (QDir::tempPath(), or TMPDIR as it stands when that
// names nothing, so that messages can name it), then /tmp, then the home folder.
QStringList TemporaryFolderChoices();

// The first of TemporaryFolderChoices that is a folder this user can write; the home folder
// when none is. Never empty; the choice is logged when the first one is passed over.
QString TemporaryFolder();

// A path in `folder` (by default the temporary folder, TemporaryFolder) named "__" + 8
// upper-case hexadecimal digits + "__", with nothing of that name there yet.
QString MakeTempFileName(const QString& folder = QString());

// A new private work folder of this run (MakePrivateWorkFolder) in the first of
// TemporaryFolderChoices where one can be made. Empty when none can be made; every folder
// tried is then named in `tried`.
QString MakeTempWorkFolder(const QString& purpose, QStringList* tried = nullptr);

// A private work folder of this run that goes, with everything in it, when the object goes.
// Made with MakePrivateWorkFolder (mode 0700, written down in the run's journal, so what a
// killed run left is removed by the next start): in `parent` when one is given, else in the
// temporary folder with the fall-backs of MakeTempWorkFolder. Not copyable; one owner.
class WorkFolder {
public:
    explicit WorkFolder(const QString& purpose, const QString& parent = QString());
    ~WorkFolder();
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    bool IsValid() const { return !m_path.isEmpty(); }
    // Without a trailing slash; empty when not valid.
    const QString& Path() const { return m_path; }
    QString FilePath(const QString& name) const { return m_path + QLatin1Char('/') + name; }
    // "Cannot create a work folder in A, B", naming every folder tried; empty when valid.
    const QString& Error() const { return m_error; }

private:
    QString m_path;
    QString m_error;
};
