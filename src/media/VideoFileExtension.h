#pragma once
#include <QString>

// True when the path ends in one of the accepted video extensions (".avi", ".mpg",
// ".mp4", ".wmv" ... and the newer containers below), whatever the case of its letters.
// The extension runs from the last "." of the path, so a dot in a folder name alone does
// not make a video file.
bool CheckVideoFileExtension(const QString& path);

// True for the newer containers (".mkv", ".webm", ".ts", ".m2ts", ".mts", ".m4v", ".ogv",
// ".dv"). Their names say little about the content (".ts" is also a source-code suffix),
// so a file of these kinds is added only when FFmpeg finds a video stream in it.
bool IsContainerExtension(const QString& path);

