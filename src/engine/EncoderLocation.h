#pragma once
// Where the external encoder program is.
#include <QString>

// The encoder to run, in this order: the path set with SetEncoderPath, the environment
// variable TROVIK_FFMPEG, "ffmpeg" in the folder of the running executable, the first
// "ffmpeg" on PATH. When none exists, the path beside the executable (starting it fails).
QString GetEncoderPath();

// Overrides the lookup (tests use a stand-in encoder); an empty path restores it.
void SetEncoderPath(const QString& path);

// The folder of the running executable.
QString GetProgramFolder();
