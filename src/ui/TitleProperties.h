#pragma once
// The title properties as the window edits them: every track the title would get spelt out
// (its audio streams with their languages and whether each is kept, its subtitle files and
// streams with theirs), so that what the user sees is what goes on the disc. Pure; any thread.
#include "engine/SourceTracks.h"
#include "workflow/DiscProject.h"

#include <QString>

// `choices` with its tracks spelt out against `source`: the audio list holds every audio
// stream of the source (the chosen ones first, in the chosen order; the others not kept
// unless nothing was chosen), and the subtitle list every track the title would get. Automatic
// subtitles are off in the result: its list is the user's from now on.
ProjectTitle EditableTitle(const ProjectTitle& choices, const SourceTracks& source);

// "Stream 2: ac3, German" for a source stream as the window lists it.
QString StreamLabel(const SourceStream& stream);
