/*
 * Keeps per-source title choices in a hash keyed by path and answers with the stored choices or
 * with a default that carries just the path and the current automatic-subtitle flag.
 * ChosenAudioStreams turns those choices into each source's kept audio streams by planning its
 * tracks against the probed file.
 */
#include "ui/TitleChoices.h"

#include "engine/SourceTracks.h"
#include "shell/Log.h"
#include "workflow/TitleTracks.h"

ProjectTitle TitleChoices::For(const QString& source) const {
    if (const auto it = m_titles.constFind(source); it != m_titles.constEnd())
        return *it;
    ProjectTitle t;
    t.source = source;
    t.autoSubtitles = m_autoSubtitles;
    return t;
}

void TitleChoices::Set(const ProjectTitle& title) {
    m_titles.insert(title.source, title);
}

void TitleChoices::Forget(const QString& source) {
    m_titles.remove(source);
}

void TitleChoices::SetAutoSubtitles(bool on) {
    m_autoSubtitles = on;
    // The switch also overwrites the flag on every stored title, not only on the defaults.
    for (ProjectTitle& t : m_titles)
        t.autoSubtitles = on;
}

QList<ProjectTitle> TitleChoices::Of(const QStringList& sources) const {
    QList<ProjectTitle> titles;
    for (const QString& s : sources)
        titles << For(s);
    return titles;
}

std::vector<AudioStreamMap> ChosenAudioStreams(const TitleChoices& titles, const QStringList& sources) {
    std::vector<AudioStreamMap> out;
    for (const QString& source : sources) {
        const ProjectTitle t = titles.For(source);
        // With no audio chosen the entry is empty, and the source is not probed.
        if (t.audio.isEmpty()) {
            out.emplace_back();
            continue;
        }
        const TitleTrackPlan plan = PlanTitleTracks(t, ProbeSourceTracks(source));
        std::vector<int> streams;
        for (const PlannedAudio& a : plan.audio)
            streams.push_back(a.sourceStream);
        WriteLog(L"Audio streams chosen for %s: %d", source, int(streams.size()));
        out.emplace_back(std::move(streams));
    }
    return out;
}
