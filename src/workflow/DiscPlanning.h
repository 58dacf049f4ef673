#pragma once
// The one planning service: a disc project and the stored settings become the plan of a run
// (every encoder command line, how the run fits its disc, the disc's layout) or a refusal
// with its reason. The window's Convert, `trovik-cli convert` and its `--dry-run` all plan
// through PlanDisc, so a dry run shows exactly what the run starts.
//
// Pure but for reading: it probes sources (picture shape) and looks at which output names
// are taken; it creates, writes and deletes nothing. Any thread; the formats passed in are
// only read.
//
// To give a title's own choices to the encoder (audio and subtitle streams, ...), extend
// PlanTitleEncoding: every run and every dry run takes a title's command line from it.
#include "engine/TitleEncoding.h"
#include "formats/AppSettings.h"
#include "workflow/DiscFit.h"
#include "workflow/DiscProject.h"
#include "workflow/DvdBudget.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class OutputFormats;

struct PlanningContext {
    AppSettings settings;                 // the project's unset choices follow these
    const OutputFormats* formats = nullptr; // the formats' stored choices (required)
    QString encoder;                      // the encoder program the lines start
    // Where the encoder's outputs go. Empty: the project's output folder (or the settings')
    // for AVI, MPEG, WMV, RM; for the disc formats a work folder made when the run starts,
    // shown as kWorkFolderMark.
    QString runFolder;
};

inline constexpr char kWorkFolderMark[] = "<work folder>";

struct PlannedTitle {
    int index = -1;        // in the project's titles
    QString input;
    QString output;        // unique when planned; the run may still number it if taken meanwhile
    qint64 durationMs = 0;
    TitleEncoding encoding;
    // The encoder's argument vector for this title (the output as planned): of pass `pass`
    // (EncoderPassNumbers), or of the last pass.
    QStringList Arguments(int pass = -1) const;
};

// A title the run leaves out, with the message the user is shown for it.
struct SkippedTitle {
    int index = -1;
    QString source;
    QString message;
    QString caption;       // MessageCaption text
};

// One title as the disc's menu and chapters see it.
struct LayoutTitle {
    QString label;               // the button's text
    QList<qint64> chapterPointsMs; // explicit points; empty: every `chapterMinutes`
    int chapterMinutes = 0;
};

struct DiscLayout {
    QList<LayoutTitle> titles; // in the order of the plan's titles
    ProjectMenu menu;
};

struct DiscPlan {
    // Not empty: the run cannot be made as the project stands; the message says why.
    QString refusal;
    // DVD: tracks the titles cannot take (left out) and subtitle files that were repaired,
    // one sentence each, to be said before anything is converted.
    QStringList trackNotes;
    int format = 0;               // OutputFormatIndex
    int qualityStep = 9;
    QString encoder;              // the program the command lines start
    QString statusPrefix;         // "Converting to ..."
    QString runFolder;            // where the outputs go (kWorkFolderMark when not made yet)
    EncodingParameters parameters; // the format's, before any title's fit
    QList<PlannedTitle> titles;   // what the encoder converts, in order
    QList<SkippedTitle> skipped;  // missing or unsupported sources (the run goes on without them)
    DiscFit fit;                  // playing time and how it fits (the DVD's video bit rate, the CDs)
    int dvdBitRate = 0;           // DVD: the run's computed video bit rate, kbit/s
    std::optional<DvdBudgetRequest> dvdBudget; // DVD: what the disc holds, to measure the encoded titles by
    qint64 totalMs = 0;           // of what is converted
    DiscLayout layout;            // DVD: titles, labels, chapters and menu

    bool Refused() const { return !refusal.isEmpty(); }
    // The command lines as a terminal takes them back: the encoder, then the arguments.
    QStringList CommandLines() const;
};

// A new project: no titles, the disc's choices left to the settings, the settings' format.
DiscProject NewProject(const AppSettings& settings);

// The plan of `project` with `context`.
DiscPlan PlanDisc(const DiscProject& project, const PlanningContext& context);

// The one place a title's choices become encoder options: the format's `parameters`
// fitted to the title's picture, plus what the title adds.
TitleEncoding PlanTitleEncoding(const EncodingParameters& parameters, const ProjectTitle& title,
                                const ProjectDisc& disc);

// One argument as a POSIX shell reads it back.
QString ShellWord(const QString& word);
