/*
 * Connects a project's title choices to the DVD build: a title is found by its source path, its
 * source is probed and its tracks planned, and the plan is copied into the build's track list.
 */
#include "disc/TitleTrackSetup.h"

#include <QFileInfo>

ProjectTitle TitleChoicesFor(const QString& source, const QList<ProjectTitle>& titles) {
    // Paths are compared in absolute form, so relative and absolute names of one file match; the
    // first match wins.
    const QString path = QFileInfo(source).absoluteFilePath();
    for (const ProjectTitle& t : titles)
        if (QFileInfo(t.source).absoluteFilePath() == path)
            return t;
    ProjectTitle t;
    t.source = source;
    return t;
}

TitleTrackPlan PlanTitleTracksOf(const ProjectTitle& title) {
    return PlanTitleTracks(title, ProbeSourceTracks(title.source));
}

DvdTitleTracks DvdTracksFromPlan(const TitleTrackPlan& plan, const QString& source) {
    DvdTitleTracks tracks;
    for (const PlannedAudio& a : plan.audio)
        tracks.audioLanguages << a.language;
    for (const PlannedSubtitle& s : plan.subtitles)
        tracks.subtitles.push_back({s.file, source, s.sourceStream, s.language, s.forced, s.showByDefault});
    return tracks;
}
