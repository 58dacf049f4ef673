/*
 * Decides which audio and subtitle tracks a DVD title carries, from the source's streams and the
 * project's per-title choices. Anything dropped is recorded as a note in the plan. Explicit
 * choices are applied before automatic ones, and the DVD track limits then keep only the first
 * entries of each list. ExtraTrackBytes estimates the space that the tracks beyond the first audio
 * add. DescribeTitleTracks turns a plan into readable lines.
 */
#include "workflow/TitleTracks.h"

#include "engine/TrackLanguage.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// Matches on the stream's own index, not its position in the vector; returns null when no stream
// has that index.
const SourceStream* Find(const std::vector<SourceStream>& streams, int index) {
    const auto it = std::find_if(streams.begin(), streams.end(), [index](const SourceStream& s) { return s.index == index; });
    return it == streams.end() ? nullptr : &*it;
}

QString Unknown(const QString& language) { return language.isEmpty() ? QStringLiteral("unknown") : language; }

} // namespace

TitleTrackPlan PlanTitleTracks(const ProjectTitle& title, const SourceTracks& source) {
    TitleTrackPlan plan;
    const QString name = QFileInfo(title.source).fileName();

    // Audio.
    std::vector<PlannedAudio> audio;
    // A chosen language goes through LanguageCode; an empty choice keeps the stream's own
    // language. Streams that cannot be decoded are left out with a note.
    const auto addAudio = [&](const SourceStream& s, const QString& chosen) {
        if (!s.usable) {
            plan.notes << QStringLiteral("Audio stream %1 (%2) of %3 cannot be decoded; it is left out.")
                              .arg(s.index)
                              .arg(s.codec, name);
            return;
        }
        audio.push_back({s.index, chosen.isEmpty() ? s.language : LanguageCode(chosen)});
    };
    // Without choices every source audio stream is planned, in source order. Otherwise only the
    // kept entries are planned, in the project's order.
    if (title.audio.isEmpty()) {
        for (const SourceStream& s : source.audio)
            addAudio(s, {});
    } else {
        for (const ProjectAudio& a : title.audio) {
            if (!a.keep)
                continue;
            if (const SourceStream* s = Find(source.audio, a.sourceStream))
                addAudio(*s, a.language);
            else
                plan.notes << QStringLiteral("%1 has no audio stream %2; it is left out.").arg(name).arg(a.sourceStream);
        }
    }
    // Truncation keeps the first tracks of that order, so the earliest kept or listed streams
    // survive.
    if (int(audio.size()) > kDvdMaxAudioTracks) {
        plan.notes << QStringLiteral("%1 has %2 audio tracks; a DVD title holds %3, so the first %3 are kept.")
                          .arg(name)
                          .arg(audio.size())
                          .arg(kDvdMaxAudioTracks);
        audio.resize(kDvdMaxAudioTracks);
    }
    plan.audio = std::move(audio);

    // Subtitles.
    std::vector<PlannedSubtitle> subs;
    QStringList files;
    QList<int> streams;
    // Deduplicated by stream index. A stream chosen explicitly and found again by autoSubtitles
    // therefore appears once, with the explicit settings, because explicit choices are added
    // first.
    const auto addStream = [&](const SourceStream& s, const ProjectSubtitle* chosen) {
        if (streams.contains(s.index))
            return;
        if (!s.usable) {
            plan.notes << QStringLiteral("Subtitle stream %1 (%2) of %3 is made of pictures and is left out.")
                              .arg(s.index)
                              .arg(s.codec, name);
            return;
        }
        streams << s.index;
        PlannedSubtitle p;
        p.sourceStream = s.index;
        p.language = chosen && !chosen->language.isEmpty() ? LanguageCode(chosen->language) : s.language;
        p.forced = chosen ? chosen->forced : s.forced;
        p.showByDefault = chosen && chosen->showByDefault;
        subs.push_back(p);
    };
    // Deduplicated by absolute path. Without a chosen language, it is taken from the subtitle
    // file's name.
    const auto addFile = [&](const QString& file, const ProjectSubtitle* chosen) {
        const QString path = QFileInfo(file).absoluteFilePath();
        if (files.contains(path))
            return;
        files << path;
        PlannedSubtitle p;
        p.file = path;
        p.language = chosen && !chosen->language.isEmpty() ? LanguageCode(chosen->language) : LanguageFromSubtitleName(path);
        p.forced = chosen && chosen->forced;
        p.showByDefault = chosen && chosen->showByDefault;
        subs.push_back(p);
    };
    for (const ProjectSubtitle& s : title.subtitles) {
        // A negative sourceStream marks a file entry; an entry with neither a stream nor a file is
        // ignored.
        if (s.sourceStream >= 0) {
            if (const SourceStream* stream = Find(source.subtitles, s.sourceStream))
                addStream(*stream, &s);
            else
                plan.notes << QStringLiteral("%1 has no subtitle stream %2; it is left out.").arg(name).arg(s.sourceStream);
        } else if (!s.file.isEmpty()) {
            addFile(s.file, &s);
        }
    }
    // Automatic subtitles come after the explicit ones, so they are the first to be cut by the
    // track limit.
    if (title.autoSubtitles) {
        for (const SourceStream& s : source.subtitles)
            addStream(s, nullptr);
        if (!title.source.isEmpty())
            for (const QString& f : SubtitleFilesBeside(title.source))
                addFile(f, nullptr);
    }
    if (int(subs.size()) > kDvdMaxSubtitleTracks) {
        plan.notes << QStringLiteral("%1 has %2 subtitle tracks; a DVD title holds %3, so the first %3 are kept.")
                          .arg(name)
                          .arg(subs.size())
                          .arg(kDvdMaxSubtitleTracks);
        subs.resize(kDvdMaxSubtitleTracks);
    }
    plan.subtitles = std::move(subs);
    return plan;
}

// The first audio track adds nothing, as it belongs to the title anyway. With the rate in bits per
// second, 60 s with three audio tracks at 192000 and no subtitles gives 60·2·192000/8 = 2,880,000
// bytes.
qint64 ExtraTrackBytes(const TitleTrackPlan& plan, double seconds, int audioBitRate) {
    const qint64 extraAudio = std::max<qint64>(qint64(plan.audio.size()) - 1, 0);
    const double bits = seconds * (double(extraAudio) * audioBitRate + double(plan.subtitles.size()) * kSubtitleTrackBitRate);
    return qint64(bits / 8);
}

// Tracks are numbered from 1, and the first audio track is marked as the default. A subtitle is
// named by its file name, or by its stream number when it comes from the source.
QStringList DescribeTitleTracks(const TitleTrackPlan& plan) {
    QStringList lines;
    for (size_t i = 0; i < plan.audio.size(); ++i)
        lines << QStringLiteral("audio %1: %2 (stream %3)%4")
                     .arg(i + 1)
                     .arg(Unknown(plan.audio[i].language))
                     .arg(plan.audio[i].sourceStream)
                     .arg(i == 0 ? QStringLiteral(", default") : QString());
    for (size_t i = 0; i < plan.subtitles.size(); ++i) {
        const PlannedSubtitle& s = plan.subtitles[i];
        QString line = QStringLiteral("subtitles %1: %2, %3")
                           .arg(i + 1)
                           .arg(Unknown(s.language))
                           .arg(s.file.isEmpty() ? QStringLiteral("stream %1").arg(s.sourceStream) : QFileInfo(s.file).fileName());
        if (s.forced)
            line += QStringLiteral(", forced");
        if (s.showByDefault)
            line += QStringLiteral(", shown");
        lines << line;
    }
    return lines;
}
