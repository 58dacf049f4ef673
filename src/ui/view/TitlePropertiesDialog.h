#pragma once
// A title's properties: its subtitle tracks (files and the source's own text streams) with
// their language, forced and shown-at-start marks, and its audio tracks with their language,
// kept or not, in the disc's order. Edits a copy; Result() is the title as the user left it.
// Window thread only.
#include "engine/SourceTracks.h"
#include "workflow/DiscProject.h"

#include <QDialog>

class QCheckBox;
class QTableWidget;

class TitlePropertiesDialog : public QDialog {
    Q_OBJECT
public:
    // `title`: spelt out (EditableTitle); `source`: its source's streams.
    TitlePropertiesDialog(const ProjectTitle& title, const SourceTracks& source, QWidget* parent = nullptr);

    ProjectTitle Result() const;
    QTableWidget* SubtitleTable() const { return m_subtitles; }
    QTableWidget* AudioTable() const { return m_audio; }
    // Adds a subtitle file row (what "Add..." does after its file dialog).
    void AddSubtitleFile(const QString& path);

private:
    void AddSubtitleRow(const ProjectSubtitle& s);
    void AddAudioRow(const ProjectAudio& a);
    void MoveAudio(int by);

    ProjectTitle m_title;
    SourceTracks m_source;
    QTableWidget* m_subtitles = nullptr;
    QTableWidget* m_audio = nullptr;
};
