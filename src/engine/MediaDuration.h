#pragma once
#include <QString>

// The duration of a media file in whole seconds (truncated), read with the FFmpeg
// libraries. 0 when the file cannot be opened or analysed; negative when the container
// does not know its duration.
double ProbeDurationSeconds(const QString& path);
