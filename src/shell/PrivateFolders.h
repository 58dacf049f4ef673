#pragma once
// Work folders that belong to one run of this program, and removal of folder trees that
// never follows a symbolic link.
//
// A work folder is made with mkdtemp inside a folder the caller names (the temporary folder,
// or a folder of this user on another volume): mode 0700, owned by this user, with a fresh
// random name, so no other user can have prepared it or anything inside it, and two runs
// never share one. Its name tells whose it is:
//     "TrovikDVDCreatorPro-<purpose>-<pid>-XXXXXX"
// so that a later start can remove the folders of runs that were killed (see Leftovers.h), and
// each is written down in the run's journal (RunJournal.h) wherever it was made.
//
// All functions may be called from any thread; they do not log.
#include <QString>

#include <sys/types.h>

#include <string>
#include <vector>

// Creates a new private work folder "<parent>/TrovikDVDCreatorPro-<purpose>-<pid>-XXXXXX"
// (mkdtemp, mode 0700) and returns its path without a trailing slash; empty when it cannot
// be made (parent missing, not a folder, not writable). `purpose` names the job ("dvd",
// "vcd", "clone", "extract"); characters other than a-z and 0-9 are dropped from it.
// `parent` itself is used as given: it must be a folder no other user can replace
// (the temporary folder, the home folder, a mount point).
QString MakePrivateWorkFolder(const QString& parent, const QString& purpose);
// The name template of such a folder, "TrovikDVDCreatorPro-<purpose>-<pid>-XXXXXX", for
// makers that take a template (QTemporaryDir): their folders are swept like the others.
QString WorkFolderTemplate(const QString& purpose);

// What a work folder's name says: the purpose and the process id of the run that made it.
// False when `name` (a file name, not a path) is not the name of a work folder of ours.
bool ParseWorkFolderName(const QString& name, QString* purpose = nullptr, pid_t* pid = nullptr);

// Deletes every entry below `folder` + "/" + `below` that is not a folder, at any depth; the
// folders stay. Nothing is ever followed: a symbolic link found inside is deleted as a link,
// and when the folder to empty, or any folder of the relative path `below` on the way to it,
// is a symbolic link (or not a folder), nothing at all is touched. Entries are opened
// relative to their parent's descriptor, so a folder swapped for a link meanwhile is not
// entered either. False when the folder cannot be opened as a real folder, or when an entry
// directly in it could not be deleted (failures deeper down do not count).
bool EmptyDirNoFollow(const QString& folder, const QString& below = QString());

// Deletes `path` and everything in it, read-only entries included, never following a
// symbolic link (inside, it is deleted as a link). When `path` itself is a symbolic link or
// not a folder, nothing is done and the answer is false. True when nothing is left.
bool RemoveTreeNoFollow(const QString& path);

// The names in the open folder `dirFd` ("." and ".." left out), all read before the caller
// touches any of them; the descriptor itself is not moved. False when it cannot be read.
bool ListNames(int dirFd, std::vector<std::string>& names);

// True when no process with this id could have made a leftover of ours last changed at
// `leftoverTime` (seconds since the epoch, the entry's modification time): the process is
// gone, or it started after that time (its id was reused). When that cannot be told, the
// process counts as alive. This process never counts as gone.
bool ProcessIsGone(pid_t pid, qint64 leftoverTime);
