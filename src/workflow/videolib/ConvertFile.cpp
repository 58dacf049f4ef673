/*
 * Drives one conversion. A Conversion reads from an open VideoFile and writes to a second
 * VideoFile, choosing video or audio so that the lagging stream is read next. With a part duration
 * set, it closes the output at each boundary and opens the next part under a name from
 * PartFileName. Finished files gather in m_done. On failure or stop, the open output is discarded
 * and those files are deleted. Progress comes from the input positions measured against its
 * duration.
 */
#include "workflow/videolib/ConvertFile.h"

#include "shell/Log.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace videolib {

QString PartFileName(const QString& path, int part) {
    // Matches an underscore and digits at the end of the name, optionally followed by one
    // extension. For example, "movie_1.mpg" with part 3 gives "movie_3.mpg".
    static const QRegularExpression numbered(QStringLiteral("_(\\d+)(\\.[^./\\\\]*)?$"));
    const QRegularExpressionMatch m = numbered.match(path);
    if (m.hasMatch())
        return path.left(m.capturedStart(1)) + QString::number(part) + m.captured(2);
    const QFileInfo info(path);
    const QString suffix = info.suffix();
    // Names without that number get one added: "movie.mpg" with part 2 gives "movie_2.mpg", and
    // "movie" gives "movie_2".
    if (suffix.isEmpty())
        return path + QStringLiteral("_%1").arg(part);
    return path.left(path.size() - suffix.size() - 1) + QStringLiteral("_%1.").arg(part) + suffix;
}

namespace {

class Conversion {
public:
    Conversion(VideoFile& in, const QString& path, const OutputSettings& s, const ProgressCallback& progress,
               const StopPredicate& stop)
        : m_in(in), m_path(path), m_settings(s), m_progress(progress), m_stop(stop) {}

    VideoResult Run(QStringList* createdFiles) {
        VideoResult r = RunLoop();
        // On failure m_done is emptied, so createdFiles receives an empty list.
        if (!r) {
            m_out.Discard();
            for (const QString& f : m_done)
                QFile::remove(f);
            m_done.clear();
        }
        if (createdFiles)
            *createdFiles = m_done;
        return r;
    }

private:
    VideoResult RunLoop() {
        const bool disc = IsDiscType(m_settings.type);
        // Disc types always get both streams. The stream the input lacks is padded inside the
        // loop.
        m_video = m_in.HasVideo() || disc;
        m_audio = m_in.HasAudio() || disc;
        VideoResult r = OpenPart(m_path);
        if (!r)
            return r;
        // A stream the input lacks counts as already ended, so the loop waits only for the streams
        // it has.
        bool videoEnded = !m_in.HasVideo();
        bool audioEnded = !m_in.HasAudio();
        VideoFrame picture;
        AudioBlock block;
        while (!videoEnded || !audioEnded) {
            if (m_stop && m_stop()) {
                WriteLog(L"ConvertFile: stopped by the user");
                return VideoResult::Error(VideoStatus::Stopped, QStringLiteral("Conversion canceled"));
            }
            const qint64 vpos = m_in.GetVideoPosition();
            const qint64 apos = m_in.GetAudioPosition();
            if (m_settings.partDurationMs > 0) {
                // The position reached is the lesser of the running streams, so a split waits for
                // both. With 600000 ms parts, video at 600040 ms and audio at 600010 ms trigger
                // it.
                const qint64 reached = std::min(videoEnded ? apos : vpos, audioEnded ? vpos : apos);
                if (reached >= m_partStart + m_settings.partDurationMs && !(r = NextPart()))
                    return r;
            }
            // Video is read while it is not ahead of audio. At video 400 ms and audio 380 ms,
            // audio is read next.
            if (!videoEnded && (audioEnded || apos >= vpos)) {
                if (!(r = m_in.ReadVideo(picture)))
                    return r;
                if (picture.IsEmpty())
                    videoEnded = true;
                else if (!(r = m_out.WriteVideo(picture)))
                    return r;
                // For an input without audio, silence is added up to the video position, counted
                // from the current part's start.
                if (m_audio && !m_in.HasAudio() &&
                    !(r = m_out.PadAudioTo(m_in.GetVideoPosition() - m_partStart)))
                    return r;
            } else {
                if (!(r = m_in.ReadAudio(block)))
                    return r;
                if (block.IsEmpty())
                    audioEnded = true;
                else if (!(r = m_out.WriteAudio(block)))
                    return r;
                if (m_video && !m_in.HasVideo() &&
                    !(r = m_out.PadVideoTo(m_in.GetAudioPosition() - m_partStart)))
                    return r;
            }
            Report();
        }
        // The last frame and block are released before the output closes.
        picture = VideoFrame();
        block = AudioBlock();
        return ClosePart();
    }

    VideoResult OpenPart(const QString& path) {
        m_current = path;
        m_out.SetStartTime(m_partStart);
        return m_out.CreateOutput(path, m_settings, m_in.GetSourceInfo(), m_video, m_audio);
    }

    VideoResult ClosePart() {
        VideoResult r = m_out.Close();
        if (!r)
            return VideoResult::Error(VideoStatus::CloseError, r.text);
        m_done << m_current;
        return r;
    }

    VideoResult NextPart() {
        VideoResult r = ClosePart();
        if (!r)
            return r;
        ++m_part;
        // Each part starts exactly one part duration after the last, not at the position reached.
        // Part 3 of 600000 ms parts starts at 1200000 ms.
        m_partStart += m_settings.partDurationMs;
        WriteLog(L"ConvertFile: part %d from %d ms", m_part, m_partStart);
        // A later part's name was never made unique: never write over a file that is there
        // (someone else's, or an earlier part when the name already ended in that number).
        const QString next = PartFileName(m_path, m_part);
        const QFileInfo existing(next);
        // isSymLink also catches a link whose target is missing, which exists() reports as absent.
        if (existing.exists() || existing.isSymLink())
            return VideoResult::Error(VideoStatus::CreateFailed,
                                      QStringLiteral("The file already exists: ") + next);
        return OpenPart(next);
    }

    void Report() {
        if (!m_progress)
            return;
        const qint64 duration = m_in.GetDuration();
        ConvertProgress p;
        p.videoMs = m_in.GetVideoPosition();
        p.audioMs = m_in.GetAudioPosition();
        p.durationMs = duration;
        if (duration > 0) {
            const int streams = (m_in.HasVideo() ? 1 : 0) + (m_in.HasAudio() ? 1 : 0);
            const double done =
                double(m_in.HasVideo() ? p.videoMs : 0) + double(m_in.HasAudio() ? p.audioMs : 0);
            // Averages the progress of the input's streams. With a duration of 100000 ms, video at
            // 50000 and audio at 30000 give 40%. With no known duration the percent stays 0.
            p.percent = std::clamp(done * 100.0 / (double(duration) * std::max(1, streams)), 0.0, 100.0);
        }
        // m_lastPermille starts at -1, so the first report always goes out.
        const int permille = int(p.percent * 10);
        if (permille == m_lastPermille)
            return;
        m_lastPermille = permille;
        m_progress(p);
    }

    VideoFile& m_in;
    VideoFile m_out;
    const QString m_path;
    // These refer to the caller's objects, which outlive the Conversion because it lives only
    // inside ConvertFile.
    const OutputSettings& m_settings;
    const ProgressCallback& m_progress;
    const StopPredicate& m_stop;
    bool m_video = false;
    bool m_audio = false;
    int m_part = 1;
    qint64 m_partStart = 0;
    QString m_current;
    QStringList m_done;
    int m_lastPermille = -1;
};

} // namespace

VideoResult ConvertFile(VideoFile& input, const QString& outputPath, const OutputSettings& settings,
                        const ProgressCallback& progress, const StopPredicate& stop,
                        QStringList* createdFiles) {
    WriteLog(L"ConvertFile: %s", outputPath);
    if (createdFiles)
        createdFiles->clear();
    if (!input.IsOpen())
        return VideoResult::Error(VideoStatus::NotOpen, QStringLiteral("The input is not open"));
    const VideoResult r = Conversion(input, outputPath, settings, progress, stop).Run(createdFiles);
    if (!r)
        WriteLog(L"ConvertFile: %s: %s", StatusName(r.status), r.text);
    return r;
}

VideoResult ConvertFile(const QString& inputPath, const QString& outputPath, const OutputSettings& settings,
                        const ProgressCallback& progress, const StopPredicate& stop,
                        QStringList* createdFiles) {
    if (createdFiles)
        createdFiles->clear();
    VideoFile input;
    VideoResult r = input.OpenFiles(inputPath);
    if (!r)
        return r;
    r = ConvertFile(input, outputPath, settings, progress, stop, createdFiles);
    // Closed whether or not the conversion succeeded.
    input.CloseFile();
    return r;
}

} // namespace videolib
