#pragma once
// The input file list of the Convert tab without its widgets: the paths the user added,
// one probe record per path in the same order, the selection, and the four texts shown
// under the list. The main window forwards its list, drop and button events here, shows
// what the messages say, and handles the preview itself (closing or pausing it on
// selection, removal and the Add File dialog).
#include "media/MessageSink.h"
#include "media/VideoData.h"

#include <QList>
#include <QString>
#include <QStringList>

// The four texts under the file list.
struct FileInfoTexts {
    QString codecName;        // upper row, left
    QString frameRateText;    // upper row, right
    QString durationText;     // lower row, left
    QString audioBitRateText; // lower row, right

    bool operator==(const FileInfoTexts&) const = default;
};

class InputFileList {
public:
    explicit InputFileList(MessageSink& messages);

    // Checks the extension, opens and probes one file and appends it to both lists.
    // False, with a message and both lists unchanged, when the extension is not a video
    // extension, FFmpeg cannot open the file, or a file of the newer containers (.mkv,
    // .webm, .ts ...) holds no video stream. The same path may be added many times.
    bool AddFile(const QString& path);

    // The Add File dialog was confirmed: adds the paths in order, then selects the last
    // entry (none when the list is empty), which shows its values.
    void AddBrowsedFiles(const QStringList& paths);

    // Files were dropped: adds them in order and shows the values of the last entry;
    // the selection does not change.
    void OnDropFiles(const QStringList& paths);

    // Removes the selected entry from both lists; afterwards nothing is selected and the
    // four texts are empty. False (and nothing changes) when nothing is selected.
    bool OnButtonRemoveFile();

    // Empties both lists; nothing selected, the four texts empty.
    void Clear();

    // The selection became `index` (-1 or out of range: none). Shows the selected entry's
    // values; with no selection the texts stay as they are.
    void OnSelchangeFileslist(int index);

    // Shows the record's four texts.
    void SetVideoDataInList(const VideoData& data);

    // Sum of the durations of all entries in seconds.
    int GetTotalDuration() const;

    int Count() const { return int(m_paths.size()); }
    int Selection() const { return m_selection; }
    const QStringList& Paths() const { return m_paths; }
    const QList<VideoData>& Records() const { return m_records; }
    const FileInfoTexts& InfoTexts() const { return m_info; }

private:
    MessageSink& m_messages;
    QStringList m_paths;
    QList<VideoData> m_records; // m_records[i] describes m_paths[i]
    int m_selection = -1;
    FileInfoTexts m_info;
};
