#pragma once
// The choices made for each title of the file list (its subtitle files, its audio tracks and
// their languages), kept by the source's path until a disc is made of them. A title without
// choices of its own keeps every audio stream and picks its subtitles up automatically,
// unless automatic subtitles are switched off for the run. Lives on the model's thread.
#include "workflow/DiscProject.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include "engine/EncoderArguments.h"

#include <vector>

class TitleChoices {
public:
    // The choices for `source` (an absolute path): the stored ones, or the defaults.
    ProjectTitle For(const QString& source) const;
    void Set(const ProjectTitle& title);
    void Forget(const QString& source);
    // Automatic subtitles (files beside the source, the source's own text streams) for
    // titles without choices of their own, and for those set from now on.
    void SetAutoSubtitles(bool on);
    bool AutoSubtitles() const { return m_autoSubtitles; }
    // The titles of `sources`, in that order.
    QList<ProjectTitle> Of(const QStringList& sources) const;

private:
    QHash<QString, ProjectTitle> m_titles;
    bool m_autoSubtitles = true;
};

// The audio streams each of `sources` keeps as a DVD title: set for titles whose audio was
// chosen (their kept streams in their order), unset for the others (every decodable one).
std::vector<AudioStreamMap> ChosenAudioStreams(const TitleChoices& titles, const QStringList& sources);
