/*
 * Builds the small clips the video library tests convert, and reads results back two ways: through
 * the ffprobe executable as JSON, and through the library's own VideoFile decoder. Each clip
 * function hands testenv::MakeClip a file name and lavfi generator arguments. Probe's object is
 * what StreamOf and DurationOf take apart, and they return an empty object or -1 when a field is
 * absent, so a failed probe turns into a failed expectation.
 */
#include "VideoLibClips.h"

#include "support/TestEnv.h"
#include "workflow/videolib/VideoFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>

namespace vltest {

QString ClipHd() {
    // -shortest ends the file with the shorter of the two 3 s inputs, so picture and sound come
    // out the same length.
    return testenv::MakeClip(QStringLiteral("videolib_hd_640x360.mp4"),
                             {"-f", "lavfi", "-i", "testsrc=size=640x360:rate=25:duration=3", "-f", "lavfi",
                              "-i", "sine=frequency=440:sample_rate=48000:duration=3", "-c:v", "libx264",
                              "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"});
}

QString ClipWhiteVideoOnly() {
    return testenv::MakeClip(QStringLiteral("videolib_white_640x360.mp4"),
                             {"-f", "lavfi", "-i", "color=c=white:size=640x360:rate=25:duration=2", "-c:v",
                              "libx264", "-pix_fmt", "yuv420p"});
}

QString ClipAudioOnly() {
    return testenv::MakeClip(
        QStringLiteral("videolib_audio_only.m4a"),
        {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=3", "-c:a", "aac"});
}

QJsonObject Probe(const QString& path) {
    const QString ffprobe = QStandardPaths::findExecutable(QStringLiteral("ffprobe"));
    // With no ffprobe on the PATH the result is an empty object, which callers treat as an
    // unreadable file.
    if (ffprobe.isEmpty())
        return {};
    QProcess p;
    p.start(ffprobe, {"-v", "error", "-print_format", "json", "-show_format", "-show_streams", path});
    // A probe that takes more than 60 s or exits non-zero also gives an empty object.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

QJsonObject StreamOf(const QJsonObject& probe, const QString& type) {
    for (const QJsonValue& s : probe.value(QStringLiteral("streams")).toArray())
        if (s.toObject().value(QStringLiteral("codec_type")).toString() == type)
            return s.toObject();
    return {};
}

double DurationOf(const QJsonObject& probe) {
    bool ok = false;
    // ffprobe writes the duration as a JSON string, so it goes through toString; a missing key
    // gives an empty string, ok stays false and the result is -1.
    const double d = probe.value(QStringLiteral("format"))
                         .toObject()
                         .value(QStringLiteral("duration"))
                         .toString()
                         .toDouble(&ok);
    return ok ? d : -1;
}

videolib::Picture PictureAt(const QString& path, double seconds) {
    videolib::VideoFile in;
    if (!in.OpenFiles(path).Ok())
        return {};
    videolib::Picture image;
    // Decodes from the start and returns the first picture whose position reaches the requested
    // time in milliseconds; for example, 1.0 s returns the first picture at or past 1000 ms. A
    // read error or the end of the stream gives a null picture.
    while (in.ReadVideo(image).Ok() && !image.isNull())
        if (in.GetVideoPosition() >= seconds * 1000)
            return image;
    return {};
}

} // namespace vltest
