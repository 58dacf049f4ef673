#pragma once
// A disc project: what goes on one disc (or one run of files), in order, each title with its
// own choices, and the choices of the disc as a whole. The window's list and the command
// line's arguments are two ways of making one; a new project starts from the stored settings.
// A plain value: copied freely, no thread affinity. Saved and opened by ProjectFile.
#include "formats/FormatTables.h" // OutputFormatIndex

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

// One subtitle track of a title: a subtitle file (SRT, ASS/SSA, WebVTT), or a text subtitle
// stream of the title's source (`sourceStream` >= 0, the stream's index in the source).
struct ProjectSubtitle {
    QString file;          // absolute path; empty for a stream of the source
    int sourceStream = -1; // the source's stream index, or -1 for a file
    QString language;      // ISO 639-1 ("de") or empty when not known
    bool forced = false;   // shown even when the viewer has subtitles off
    bool showByDefault = false;
    bool operator==(const ProjectSubtitle&) const = default;
};

// One audio stream of a title's source and whether it goes on the disc.
struct ProjectAudio {
    int sourceStream = -1; // the source's stream index
    QString language;      // ISO 639-1, or empty when not known
    bool keep = true;
    bool operator==(const ProjectAudio&) const = default;
};

// One title: a source video and what is chosen for it alone.
struct ProjectTitle {
    QString source;  // absolute path of the video
    QString label;   // its button label in the menu; empty: the source's name
    qint64 durationMs = 0; // as probed when added; 0 when unknown
    // Chapter points: explicit times (ms, ascending) when not empty, else one every
    // `chapterMinutes` (0: none; unset: the disc's setting, or the source's own marks).
    QList<qint64> chapterPointsMs;
    std::optional<int> chapterMinutes;
    // Subtitle and audio tracks in the disc's order; empty audio list: every audio stream of
    // the source as found, in its order. `autoSubtitles`: pick up "<name>.srt" and
    // "<name>.<lang>.srt" lying beside the source.
    QList<ProjectSubtitle> subtitles;
    QList<ProjectAudio> audio;
    bool autoSubtitles = true;
    bool sceneMenu = false; // a chapter menu with thumbnails for this title
    bool operator==(const ProjectTitle&) const = default;
};

enum class DiscSize { Dvd5, Dvd9 };
enum class EncodingMode { Standard, Best };          // Best: two passes always
enum class AfterTitle { Menu, NextTitle };           // what follows a title's end

struct ProjectMenu {
    QString heading;        // empty: the default heading
    QString background;     // a picture file, or empty for the plain background
    QString music;          // an audio file, or empty for silence
    QString theme;          // a theme's name; empty: the default look
    bool playAll = true;    // a "Play all" button on the title menu
    AfterTitle afterTitle = AfterTitle::Menu;
    bool operator==(const ProjectMenu&) const = default;
};

// The disc's choices. Unset optionals follow the stored settings of the format.
struct ProjectDisc {
    int format = kFormatDVD;              // OutputFormatIndex
    std::optional<int> quality;           // 0..9
    std::optional<bool> pal;              // TV system: PAL (true) or NTSC
    std::optional<int> aspect;            // 0 automatic, 1 "4:3", 2 "16:9"
    DiscSize size = DiscSize::Dvd5;
    EncodingMode encoding = EncodingMode::Standard;
    QString device;                       // a recorder, "image", or empty for the setting
    QString outputFolder;                 // empty: the setting's
    int selected = 0;                     // VCD/SVCD: the one title converted (0-based)
    bool operator==(const ProjectDisc&) const = default;
};

struct DiscProject {
    QList<ProjectTitle> titles;
    ProjectDisc disc;
    ProjectMenu menu;
    bool operator==(const DiscProject&) const = default;
};
