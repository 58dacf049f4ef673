#pragma once
// `trovik-cli drives`: one line per recorder and one for the disc image target, with the
// disc each holds and its free space.
#include <QString>

#include <cstdio>

// The lines of the listing; the image target's free space is that of `outputFolder`.
QString DrivesListing(const QString& outputFolder);
// Prints the listing; returns the exit status (0).
int RunDrivesCommand(const QString& outputFolder, std::FILE* out = stdout);
