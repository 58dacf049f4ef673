#pragma once
// Outputs that appear under their final name only when they are complete.
//
// Every file the program produces for the user is first written under a temporary name in
// its destination folder and renamed into place when it is whole. A run that fails, is
// stopped or is killed therefore never leaves a cut file under a name the user would take
// for a result; what a killed run left under a temporary name is removed by the next start
// (Leftovers.h). The temporary name is
//     "<folder>/.trovik-part-<pid>-XXXXXX.<final file name>"
// hidden, naming the owning process, and ending in the final name so that tools which pick a
// format by the extension still see the right one.
//
// The destination folder may be one that other users can write. So the temporary file is
// created relative to a descriptor of the folder (O_CREAT|O_EXCL|O_NOFOLLOW) and kept open,
// a child program writes it through that descriptor (as its standard output or as
// "/dev/fd/N", FdPath()), never by a name, and it is renamed into place between descriptors
// of the folder without replacing anything (renameat2 RENAME_NOREPLACE). Every temporary
// output is written down in the run's journal (RunJournal.h) while it lives.
#include <QString>

#include <sys/types.h>

// `path` with the counter n: "base(n).ext" (the extension is the file name's part from its
// last dot).
QString NumberedOutputPath(const QString& path, int n);

// True when an entry of any kind has this name, a symbolic link (dangling or not) included:
// such a name is taken, as for an existing file.
bool NameIsTaken(const QString& path);
// `path` when it is free, else the first free NumberedOutputPath(path, n) from n = 1.
QString FirstFreeOutputPath(const QString& path);

// What a temporary output name says: the process that writes it and the final file name.
// False when `name` (a file name, not a path) is not one of ours.
bool ParsePendingOutputName(const QString& name, pid_t* pid = nullptr, QString* finalName = nullptr);

// One output on its way. Not copyable; movable. Not thread-safe: one owner at a time.
class PendingOutput {
public:
    PendingOutput() = default;
    // Reserves a fresh temporary name beside `finalPath` and creates it empty (exclusively,
    // never through a link; mode 0666 less the umask). IsValid() is false when the folder
    // does not exist or cannot be written; Error() then says why.
    explicit PendingOutput(const QString& finalPath);
    // Takes a finished file of a private folder of this run as the content of a new pending
    // output beside `finalPath`: it is moved there under a fresh temporary name between folder
    // descriptors (never replacing anything) when both lie on one file system, else copied
    // into a fresh temporary file and flushed, and deleted where it was. The file is opened
    // before the move (never through a link), so Fd() is that very file. Not valid, with
    // Error() saying why, when it cannot be opened, moved or copied; `file` then stays.
    static PendingOutput MovedIn(const QString& file, const QString& finalPath);
    // Abandons the file unless it was committed.
    ~PendingOutput();
    PendingOutput(PendingOutput&& other) noexcept;
    PendingOutput& operator=(PendingOutput&& other) noexcept;
    PendingOutput(const PendingOutput&) = delete;
    PendingOutput& operator=(const PendingOutput&) = delete;

    bool IsValid() const { return !m_tempPath.isEmpty(); }
    // The temporary file's name, for this process's own reading and for messages. A child
    // program is given FdPath() (with Fd() handed over) or Fd() as its standard output
    // instead. Empty when not valid, committed or abandoned.
    const QString& TempPath() const { return m_tempPath; }
    // The open temporary file (read and write; close-on-exec), -1 when there is none. It
    // stays owned here and open until Commit or Abandon.
    int Fd() const { return m_fd; }
    // "/dev/fd/N" for Fd(): opening it reaches this very file, whatever its name became.
    QString FdPath() const;
    // The name asked for.
    const QString& FinalPath() const { return m_finalPath; }
    // Asks for another final name (in the same folder) before Commit.
    void SetFinalPath(const QString& finalPath) { m_finalPath = finalPath; }
    // Why the last step failed.
    const QString& Error() const { return m_error; }

    // Renames the temporary file into place without ever replacing an existing entry: to
    // FinalPath() when that is free, else to NumberedOutputPath(FinalPath(), n) with the
    // smallest free n from 1. Returns the path used; empty on failure (the temporary file
    // is then still there, for Abandon or the destructor). An entry at the temporary name
    // that is no longer this file (swapped by another user) is never published: empty, with
    // Error() saying so.
    QString Commit();
    // Deletes the temporary file (when there is one). Safe to call more than once.
    void Abandon();

private:
    void CloseFds();

    QString m_finalPath;
    QString m_tempPath;
    QString m_error;
    int m_dirFd = -1; // the destination folder
    int m_fd = -1;    // the temporary file
};

// Renames `from` to `to` unless an entry of that name exists (atomically where the file
// system supports it). False with errno set otherwise (EEXIST when `to` is taken, EXDEV
// when they lie on different file systems).
bool RenameNoReplace(const QString& from, const QString& to);

// Moves the file `from` to `finalPath`, never replacing anything: the name used is chosen as
// PendingOutput::Commit does. Within a file system this is a rename between descriptors of
// the two folders. Across file systems the data is copied into a PendingOutput beside
// `finalPath`, flushed to the disk, renamed into place, and only then is `from` deleted;
// when the copy fails (a full disk) nothing is left in the destination folder and `from`
// stays. A link at `from` is not moved. Returns the path used, or empty with a reason in
// `error`.
QString MoveIntoPlace(const QString& from, const QString& finalPath, QString* error = nullptr);
