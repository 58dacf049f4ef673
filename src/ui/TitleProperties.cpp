/*
 * Builds the editable form of a title's choices by merging them with the source's actual audio
 * streams and with the planned subtitles, and gives a one-line label for a stream.
 */
#include "ui/TitleProperties.h"

#include "engine/TrackLanguage.h"
#include "workflow/TitleTracks.h"

ProjectTitle EditableTitle(const ProjectTitle& choices, const SourceTracks& source) {
    ProjectTitle t = choices;
    t.audio.clear();
    // Chosen streams missing from the source are dropped. Each remaining one keeps its chosen
    // language or takes the source's, and stays kept only if the stream is usable.
    for (const ProjectAudio& a : choices.audio) // the chosen order first
        for (const SourceStream& s : source.audio)
            if (s.index == a.sourceStream)
                t.audio << ProjectAudio{a.sourceStream, a.language.isEmpty() ? s.language : a.language, a.keep && s.usable};
    for (const SourceStream& s : source.audio) {
        bool listed = false;
        for (const ProjectAudio& a : t.audio)
            listed = listed || a.sourceStream == s.index;
        // For example, with stream 2 chosen and source streams 1, 2 and 3, the list becomes 2, 1,
        // 3, and streams 1 and 3 are not kept.
        if (!listed)
            t.audio << ProjectAudio{s.index, s.language, choices.audio.isEmpty() && s.usable};
    }
    t.subtitles.clear();
    for (const PlannedSubtitle& p : PlanTitleTracks(choices, source).subtitles)
        t.subtitles << ProjectSubtitle{p.file, p.sourceStream, p.language, p.forced, p.showByDefault};
    t.autoSubtitles = false;
    return t;
}

QString StreamLabel(const SourceStream& stream) {
    QString text = QStringLiteral("Stream %1: %2").arg(stream.index).arg(stream.codec);
    if (!stream.language.isEmpty())
        text += QStringLiteral(", ") + LanguageName(stream.language);
    if (!stream.title.isEmpty())
        text += QStringLiteral(" (%1)").arg(stream.title);
    if (!stream.usable)
        text += QStringLiteral(" - cannot be used");
    return text;
}
