#pragma once
// The arguments of trovik-cli: what the command line asks for, and the usage text. Pure
// (Qt Core only), so the program can answer --help and usage errors before it loads
// the media libraries its commands need.
#include <QString>
#include <QStringList>

#include <optional>

struct CliOptions {
    QString command;             // "convert", "extract", "dvd-info", "drives"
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
    bool yes = false;            // answer questions with Yes/OK
    bool dryRun = false;         // convert: print the plan and the encoder's command lines only
    bool help = false;
    QStringList files;
};

enum CliExit { kExitOk = 0, kExitFailed = 1, kExitUsage = 2, kExitStopped = 130 };

// Parses the arguments after the program name. On a usage error returns nullopt and
// sets `error` to what was wrong.
std::optional<CliOptions> ParseCliArguments(const QStringList& args, QString& error);
QString CliUsage();

// True when `options` may make a DVD (its menu is drawn with fonts: a GUI application).
bool CliNeedsGui(const CliOptions& options);

// Why `device` (a --device or --target value as parsed) cannot take the run's disc: not a
// recorder of this machine, or a file recorder whose file already holds data. Empty when it can.
QString RecorderRefusal(const QString& device);
