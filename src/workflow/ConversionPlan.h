#pragma once
// The Convert command's plan of a run: which inputs go, under which output names, and what
// the second engine converts should the encoder fail. Made on the window thread from a copy
// of the window's list and choices; the conversion job works from the plan only.
#include "engine/EncodingParameters.h"
#include "engine/TitleEncoding.h"
#include "formats/AppSettings.h"
#include "formats/FormatTables.h"
#include "media/MessageSink.h"
#include "workflow/DvdBudget.h"
#include "workflow/SecondEngineBatch.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct ConversionPlan {
    int format = kFormatAVI; // OutputFormatIndex
    // The external encoder's files: output i belongs to input i.
    QStringList inputs;
    QStringList outputs;
    QList<int> inputIndices; // of input i in the window's list
    EncodingParameters parameters;
    // DVD: what the disc holds. The encoded titles are measured against it before authoring,
    // and encoded again at a lower rate when they would not fit.
    std::optional<DvdBudgetRequest> dvdBudget;
    // The planned encoding of input i (DiscPlanning); empty: `parameters` for every input,
    // fitted to each picture when its task runs.
    QList<TitleEncoding> encodings;
    // The second engine's run over the window's list, should the encoder fail.
    SecondEngineRun secondEngine;
    // The run could not be set up for the encoder: the second engine converts at once.
    bool secondEngineOnly = false;
    // The status line's prefix while the encoder converts ("Converting to ... MPEG...").
    QString statusPrefix;
    // The conversion of an Extract job: its percentage only rises and 100 is left to the
    // job's end.
    bool extract = false;
};

// The window's list and choices a run is planned from.
struct ConversionRequest {
    int format = kFormatAVI; // OutputFormatIndex
    QStringList paths;
    QList<qint64> durationsMs; // per path, as the list knows them
    int selected = 0;          // VCD/SVCD: the one file converted
    QString runFolder;         // where the outputs go (the intermediate folder for discs)
    AppSettings settings;
    int dvdBitRate = 0; // this run's DVD video bit rate, kbit/s
};

// Plans the run: an input that is missing or no video file is refused with its message on
// `messages` and counted in `refused`; every other gets a unique output name in the run
// folder (created). VCD and SVCD take the selected file only. `parameters` is left to the caller.
ConversionPlan PlanConversion(const ConversionRequest& request, MessageSink& messages, int& refused);

struct DiscPlan;
struct DiscProject;

// The run of a plan made by PlanDisc (its titles, outputs and encodings), with the second
// engine's run over the project's titles as the window's list holds them.
ConversionPlan ConversionPlanFrom(const DiscPlan& plan, const DiscProject& project, const AppSettings& settings);
