#pragma once
// Clips and probing shared by the video library tests.
#include "workflow/videolib/Picture.h"
#include <QJsonObject>
#include <QString>

namespace vltest {

// 3 s, 640 x 360 h264 test pattern + 48 kHz aac.
QString ClipHd();
// 2 s, 640 x 360 plain white h264, no sound.
QString ClipWhiteVideoOnly();
// 3 s of aac sine, no picture.
QString ClipAudioOnly();

// ffprobe's -show_format -show_streams as JSON; empty object when ffprobe fails.
QJsonObject Probe(const QString& path);
// The first stream of `type` ("video"/"audio") in a probe, or an empty object.
QJsonObject StreamOf(const QJsonObject& probe, const QString& type);
// format.duration in seconds (-1 when absent).
double DurationOf(const QJsonObject& probe);

// The picture at about `seconds` of a file, read back through the library's own
// decoder as BGRA; null when there is none.
videolib::Picture PictureAt(const QString& path, double seconds);

} // namespace vltest
