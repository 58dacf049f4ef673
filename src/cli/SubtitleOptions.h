#pragma once
// The command line's subtitle options applied to the titles' choices, and the tracks of a
// title as the dry run lists them.
#include "cli/CliArguments.h"
#include "workflow/DiscProject.h"
#include "workflow/TitleTracks.h"

// --no-subtitles switches automatic subtitles off; each --subtitles adds its file (with its
// language, when given) to the title of the file before it (matched by the source's path).
void ApplySubtitleOptions(DiscProject& project, const CliOptions& options);

// "  audio 1: en (stream 1), default" ... and a "  note: ..." line per track left out.
QStringList TitleTrackLines(const TitleTrackPlan& plan);
