#pragma once
// The arguments of trovik-cli: what the command line asks for, and the usage text. Pure
// (Qt Core only), so the program can answer --help and usage errors before it loads
// the media libraries its commands need.
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

struct CliOptions {
    QString command;             // "convert", "extract", "dvd-info", "drives", "menu-preview"
    std::optional<int> format;   // 0..6
    std::optional<int> quality;  // 0..9
    std::optional<QString> outputFolder;
    std::optional<QString> target; // clone: "image" or a recorder's device
    std::optional<int> select;   // 1-based file number for VCD/SVCD
    std::optional<int> chapters; // DVD: a chapter point every this many minutes, 0 none
    std::optional<int> discSize; // DVD: 0 DVD-5, 1 DVD-9
    std::optional<int> encoding; // DVD: 0 standard, 1 best (always two passes)
    std::optional<int> title;    // extract: the title set to take (1..99)
    std::optional<QString> device; // DVD target: a recorder, or disc::kImageFileDevice ("image")
    // The DVD menu's choices for this run (convert with DVD, and menu-preview).
    std::optional<QString> menuTitle;      // the heading
    std::optional<QString> menuTheme;
    std::optional<QString> menuBackground; // a picture file
    std::optional<QString> menuMusic;      // an audio file
    std::optional<bool> afterTitleNext;    // --after-title next (true) or menu (false)
    bool noPlayAll = false;                // --no-play-all
    std::optional<bool> pal;               // menu-preview: --tv pal|ntsc (default: the DVD settings')
    std::optional<QString> project;     // convert, menu-preview: a saved disc project to start from
    std::optional<QString> saveProject; // convert: save the run's project to this file
    bool yes = false;            // answer questions with Yes/OK
    bool dryRun = false;         // convert: print the plan and the encoder's command lines only
    bool help = false;
    QStringList files;
    // convert: subtitle files for the file given before each ("--subtitles FILE[:LANG]"), and
    // no automatic subtitles (files beside a video, its own text streams) for any file.
    struct Subtitle {
        int file = 0;     // index in `files`
        QString path;     // absolute
        QString language; // as given, or empty
    };
    std::vector<Subtitle> subtitles;
    bool noSubtitles = false;
};

enum CliExit { kExitOk = 0, kExitFailed = 1, kExitUsage = 2, kExitStopped = 130 };

// Parses the arguments after the program name. On a usage error returns nullopt and
// sets `error` to what was wrong.
std::optional<CliOptions> ParseCliArguments(const QStringList& args, QString& error);
QString CliUsage();

// True when `options` may make a DVD (its menu is drawn with fonts: a GUI application).
bool CliNeedsGui(const CliOptions& options);

// Why `device` (a --device or --target value as parsed) cannot take the run's disc: not a
// recorder of this machine, or a file recorder (stdio:FILE) whose FILE exists in any form or
// cannot be made (its folder missing or not writable, a name too long). Empty when it can.
QString RecorderRefusal(const QString& device);
