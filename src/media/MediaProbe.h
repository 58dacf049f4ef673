#pragma once
// Probing of input files with the FFmpeg libraries. Only regular files are opened, only
// through FFmpeg's file protocol, and every open and analysis is bounded in time, so a
// directory, a pipe, a device or a file of any content can neither hang nor crash it.
#include "media/MessageSink.h"
#include "media/VideoData.h"

#include <QString>

// The text shown for a file that is refused or cannot be probed:
// "<path> is not a video file or format is not supported!".
QString NotSupportedFileMessage(const QString& path);

// Opens the file with FFmpeg and closes it again: true when FFmpeg can read it.
bool CanOpenMediaFile(const QString& path);

// True when FFmpeg opens the file and finds a moving-picture stream in it (a cover
// picture does not count).
bool HasVideoStream(const QString& path);

// Probes one file for its duration, last video stream (codec name, frame rate) and last
// audio stream (bit rate). A file that cannot be opened or analysed keeps the starting
// values (00:00:00, 0 Kbps, 0 fps, "Unknown") and gets NotSupportedFileMessage through
// `messages` when one is given. An empty path gives a default record and no message.
VideoData InputFileInfo(const QString& path, MessageSink* messages);
