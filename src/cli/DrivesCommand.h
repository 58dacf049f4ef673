#pragma once
// `trovik-cli drives`: one line per recorder and one for the disc image target, with the
// disc each holds and its free space; then the Clone and Extract tabs' lists as the window
// shows them.
#include <QString>

#include <cstdio>

// The lines of the listing; the image target's free space is that of `outputFolder`.
QString DrivesListing(const QString& outputFolder);
namespace dvdtools {
class DvdSourceLists;
}
// The three drive lists, each under its heading, one entry a line: title, duration and
// device text in columns, the selected entry marked with "*".
QString DriveListsListing(const dvdtools::DvdSourceLists& lists);
// Prints the listing and the scanned lists; returns the exit status (0).
int RunDrivesCommand(const QString& outputFolder, std::FILE* out = stdout);
