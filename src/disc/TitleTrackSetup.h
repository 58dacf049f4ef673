#pragma once
// A title's planned tracks (workflow/TitleTracks) as the DVD build takes them. Pure apart from
// probing the source; any thread.
#include "disc/SubtitleMux.h"
#include "workflow/TitleTracks.h"

#include <QList>

// The choices made for the title of `source` in `titles` (matched by source path), or a
// title with no choices of its own (every audio stream, subtitles picked up automatically).
ProjectTitle TitleChoicesFor(const QString& source, const QList<ProjectTitle>& titles);

// The plan for `title`, its source probed.
TitleTrackPlan PlanTitleTracksOf(const ProjectTitle& title);

DvdTitleTracks DvdTracksFromPlan(const TitleTrackPlan& plan, const QString& source);
