#pragma once
// Removal of what killed runs left behind: their private work folders (PrivateFolders.h)
// and their outputs under temporary names (PendingOutput.h).
#include <QString>
#include <QStringList>

// Looks directly inside each of `folders` (no deeper) and removes
//  - work folders "TrovikDVDCreatorPro-<purpose>-<pid>-XXXXXX" and
//  - temporary outputs ".trovik-part-<pid>-XXXXXX.<name>"
// that belong to this user and whose process is gone, or started after the entry last changed
// (ProcessIsGone with the entry's modification time). A symbolic link of such
// a name is deleted as a link and never followed; entries of other users, of running
// processes and of any other name stay. Returns how many entries were removed; each removal
// is logged. Any thread; meant for the start of a program and the start of a run.
int SweepLeftovers(const QStringList& folders);

// The folders where work folders and temporary outputs are made without the user naming
// them: the temporary folder, the home folder, the videos folder and the mount point of
// every local volume.
QStringList DefaultLeftoverFolders();
