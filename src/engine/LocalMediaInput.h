#pragma once
// Opening a media file for reading its facts: as a plain local file only. The "file:" prefix
// keeps a name such as "concat:a.avi" from choosing a protocol, and the protocol list keeps a
// playlist inside the file from reaching anything but local files.
#include <QString>

struct AVFormatContext;

// avformat_open_input for `path`; 0 when opened (close with avformat_close_input), else an
// FFmpeg error code and `*context` is null.
int OpenLocalMediaInput(AVFormatContext** context, const QString& path);
