#pragma once
// The journal of a run: every pending output (PendingOutput.h) and private work folder
// (PrivateFolders.h) this process makes is written down, wherever it lies, in a file of its
// own under the data home ("<data home>/TrovikDVDCreatorPro/runs/"), headed by the process id,
// its start time (from /proc, in clock ticks after the boot) and the boot's id. A run that
// ends normally deletes its journal; one that was killed or crashed leaves it, and the next
// start of any command removes what that run left and then the journal itself. A journal
// whose process still runs (same id, same start, same boot) is never touched, so a reused
// process id is not mistaken for a live run.
//
// All functions may be called from any thread. Nothing here asks the user.
#include <QString>

#include <sys/types.h>

// Notes `path` (absolute) as a leftover of this run until the run ends: a pending output or a
// work folder. The journal is made on the first call. Failures are logged and otherwise
// ignored (the name-based sweep of Leftovers.h still applies).
void JournalPendingOutput(const QString& path);
void JournalWorkFolder(const QString& path);

// Deletes this run's journal (at a normal end; also registered with atexit on first use).
void CloseRunJournal();

// Removes what ended runs of this user left according to their journals, then the journals.
// A pending output is removed only when its name is a pending-output name, a work folder only
// when its name is a work-folder name, and only entries of this user; nothing is followed.
// Journals are read from regular files only, opened without waiting (a named pipe is passed
// over). A journal that cannot be read whole (not a regular file, larger than 16 MB, a first
// line that is not a run's) is left alone and said in the log, never taken for a dead run's;
// a dead run's journal stays while an entry of it cannot be read (cut short, CR LF) or a
// leftover it names could not be removed. Returns how many entries were removed.
int SweepDeadRunJournals();

// The folder of the journals.
QString RunJournalFolder();

// The start of process `pid` in clock ticks after the boot (field 22 of /proc/<pid>/stat);
// -1 when there is no such process.
long long ProcessStartTicks(pid_t pid);
