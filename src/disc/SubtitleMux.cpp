/*
 * Puts readable subtitle tracks into a DVD MPEG file, one spumux pass at a time. Each track is
 * read (a file directly, a source stream after the encoder writes it out as a script), drawn into
 * pictures, saved as PNGs with a spumux XML, and multiplexed. Each pass reads the previous pass's
 * output and writes a new file, so the streams stack up in order. Stream numbers count only the
 * tracks that made it in. The stop token is checked between steps and handed to every tool run.
 */
#include "disc/SubtitleMux.h"

#include "disc/AuthoringTool.h"
#include "engine/EncoderLocation.h"
#include "shell/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// True only when the file opened and every byte was written.
bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Names a track for notes: its file's name, or its stream number and source file.
QString TrackName(const DvdSubtitleTrack& t) {
    return t.file.isEmpty() ? QStringLiteral("subtitle stream %1 of %2").arg(t.sourceStream).arg(QFileInfo(t.source).fileName())
                            : QFileInfo(t.file).fileName();
}

// Runs a tool; an empty text when it ended well, "stopped" when stopped, else why it failed.
QString Run(const DvdToolRun& run, const QString& name, const platform::CancelToken& stop, bool* stopped) {
    WriteLog(L"Subtitles: %s", run.arguments.join(QLatin1Char(' ')));
    // Keeps the last non-blank line the tool printed, to quote when it fails.
    QString last;
    const DvdToolResult r = RunAuthoringTool(run, [&](const QString& line) {
        if (!line.trimmed().isEmpty())
            last = line.trimmed();
    }, stop);
    *stopped = r.end == DvdToolEnd::Stopped;
    // Stopped is checked first so that a killed tool is not reported as a failure.
    if (*stopped)
        return QStringLiteral("stopped");
    if (r.end == DvdToolEnd::StartFailed)
        return QStringLiteral("%1 could not be started (%2)").arg(name, r.error);
    // Gives, for example, spumux failed (exit code 1), with the last printed line after a colon.
    if (r.exitCode != 0)
        return QStringLiteral("%1 failed (exit code %2)%3").arg(name).arg(r.exitCode).arg(last.isEmpty() ? QString() : QStringLiteral(": ") + last);
    return {};
}

} // namespace

SubtitleRead ReadSubtitleTrack(const DvdSubtitleTrack& track, qint64 videoMs, const QString& workFolder,
                               const platform::CancelToken& stop) {
    if (!track.file.isEmpty())
        return ReadSubtitleFile(track.file, videoMs);
    // A stream of the source: the encoder writes it out as an SSA/ASS script, styles kept.
    const QString out = QDir(workFolder).filePath(QStringLiteral("stream %1.ass").arg(track.sourceStream));
    // -y lets the encoder overwrite an existing file at out; 0:N picks stream N of the one input.
    DvdToolRun run;
    run.arguments = {GetEncoderPath(), QStringLiteral("-nostdin"), QStringLiteral("-hide_banner"), QStringLiteral("-v"),
                     QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-i"),
                     QStringLiteral("file:") + QFileInfo(track.source).absoluteFilePath(), QStringLiteral("-map"),
                     QStringLiteral("0:%1").arg(track.sourceStream), QStringLiteral("-c:s"), QStringLiteral("ass"),
                     QStringLiteral("-f"), QStringLiteral("ass"), QStringLiteral("file:") + out};
    bool stopped = false;
    // When stopped, the error stays empty; MuxSubtitleTracks then sees the cancelled token.
    if (const QString error = Run(run, QStringLiteral("The encoder"), stop, &stopped); !error.isEmpty())
        return {std::nullopt, stopped ? QString() : QStringLiteral("The %1 could not be taken out: %2").arg(TrackName(track), error)};
    SubtitleRead read = ReadSubtitleFile(out, videoMs);
    // The script is removed once read, whatever the outcome.
    QFile::remove(out);
    // A missing document gets a message naming the track, replacing whatever ReadSubtitleFile
    // said.
    if (!read.document)
        read.error = QStringLiteral("The %1 holds no subtitles that can be shown.").arg(TrackName(track));
    return read;
}

SubtitleMuxResult MuxSubtitleTracks(const QString& video, const std::vector<DvdSubtitleTrack>& tracks,
                                    const SubtitleFrame& frame, qint64 videoMs, const QString& workFolder,
                                    const platform::CancelToken& stop) {
    SubtitleMuxResult result;
    QDir().mkpath(workFolder);
    const QDir work(workFolder);
    const QString base = QFileInfo(video).completeBaseName();
    // current is the file the next spumux pass reads: the video first, then each pass's output.
    QString current = video;
    // Counts only muxed tracks: with A, an unreadable B and C, A becomes stream 0 and C stream 1.
    int stream = 0;
    for (size_t t = 0; t < tracks.size(); ++t) {
        // A stop returns the notes gathered so far, but no output and no muxed list.
        if (stop.IsCancelled())
            return {SubtitleMuxResult::End::Stopped, {}, {}, result.notes, {}};
        const DvdSubtitleTrack& track = tracks[t];
        const SubtitleRead read = ReadSubtitleTrack(track, videoMs, workFolder, stop);
        if (stop.IsCancelled())
            return {SubtitleMuxResult::End::Stopped, {}, {}, result.notes, {}};
        if (!read.document) {
            result.notes << read.error + QStringLiteral(" The track is left out.");
            continue;
        }
        for (const QString& note : read.document->notes)
            result.notes << TrackName(track) + QStringLiteral(": ") + note;
        SubtitleRenderer renderer(*read.document, frame);
        if (!renderer.Error().isEmpty()) {
            result.notes << QStringLiteral("%1: %2. The track is left out.").arg(TrackName(track), renderer.Error());
            continue;
        }
        const std::vector<SubtitlePicture> pictures = renderer.Render(&stop);
        if (stop.IsCancelled())
            return {SubtitleMuxResult::End::Stopped, {}, {}, result.notes, {}};
        const QString pictureFolder = work.filePath(QStringLiteral("%1 subtitles %2").arg(base).arg(stream));
        QDir().mkpath(pictureFolder);
        QStringList images;
        for (size_t i = 0; i < pictures.size(); ++i) {
            // Pictures are named 00001.png, 00002.png and so on, in the renderer's order.
            const QString png = QDir(pictureFolder).filePath(QStringLiteral("%1.png").arg(i + 1, 5, 10, QLatin1Char('0')));
            if (!WriteFile(png, SubtitlePng(pictures[i])))
                return {SubtitleMuxResult::End::Failed, {}, {}, result.notes, QStringLiteral("cannot write %1").arg(png)};
            images << png;
        }
        const QString xml = QDir(pictureFolder).filePath(QStringLiteral("subtitles.xml"));
        // Any height but 480 is taken as PAL, here and in VIDEO_FORMAT below.
        if (!WriteFile(xml, SpumuxSubtitleXml(pictures, images, frame.height != 480, track.forced).toUtf8()))
            return {SubtitleMuxResult::End::Failed, {}, {}, result.notes, QStringLiteral("cannot write %1").arg(xml)};
        const QString next = work.filePath(QStringLiteral("%1 with subtitles %2.mpg").arg(base).arg(stream));
        DvdToolRun run;
        run.arguments = {QStringLiteral("spumux"), QStringLiteral("-m"), QStringLiteral("dvd"), QStringLiteral("-s"),
                         QString::number(stream), xml};
        run.extraEnvironment = {QStringLiteral("VIDEO_FORMAT=") + (frame.height != 480 ? QStringLiteral("PAL") : QStringLiteral("NTSC"))};
        run.standardInput = current;
        run.standardOutput = next;
        bool stopped = false;
        const QString error = Run(run, QStringLiteral("spumux"), stop, &stopped);
        // The pictures are removed whether or not spumux succeeded.
        QDir(pictureFolder).removeRecursively();
        if (stopped)
            return {SubtitleMuxResult::End::Stopped, {}, {}, result.notes, {}};
        if (!error.isEmpty())
            return {SubtitleMuxResult::End::Failed, {}, {}, result.notes,
                    QStringLiteral("the subtitles %1 could not be added: %2").arg(TrackName(track), error)};
        // The previous pass's file is removed only after this pass succeeded, and the source video
        // never is.
        if (current != video)
            QFile::remove(current);
        current = next;
        result.muxed.push_back(track);
        ++stream;
    }
    // Empty when no track got in, telling the caller to use the video as it is.
    result.output = current == video ? QString() : current;
    return result;
}
