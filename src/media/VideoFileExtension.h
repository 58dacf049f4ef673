#pragma once
#include <QString>

// True when the path ends in one of the accepted video extensions (".avi", ".mpg",
// ".mp4", ".wmv" ...), whatever the case of its letters. The extension runs from the
// last "." of the path, so a dot in a folder name alone does not make a video file.
bool CheckVideoFileExtension(const QString& path);
