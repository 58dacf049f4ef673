/*
 * Turns the window's list, or a planned disc, into the ConversionPlan a conversion job runs from.
 * Each builder fills the encoder's inputs, outputs and window indices side by side, so output i
 * belongs to input i. It also fills the second engine's own input list, which does not go through
 * the encoder list's file checks. VCD and SVCD keep one file in each list.
 */
#include "workflow/ConversionPlan.h"

#include "engine/ConvertFileTask.h"
#include "media/VideoFileExtension.h"
#include "shell/Log.h"
#include "workflow/ConvertPlanning.h"
#include "workflow/DiscPlanning.h"

#include <QDir>
#include <QFileInfo>

// For VCD and SVCD both loops look only at request.selected and stop after one pass; for the other
// formats index equals i. `refused` is only increased here, so its starting value is the caller's.
ConversionPlan PlanConversion(const ConversionRequest& request, MessageSink& messages, int& refused) {
    const int format = request.format;
    const bool single = format == kFormatVCD || format == kFormatSVCD;
    ConversionPlan plan;
    plan.format = format;

    // The second engine, should the encoder fail, converts the list as the window holds it.
    SecondEngineRun& nct = plan.secondEngine;
    nct.format = format;
    nct.settings = request.settings;
    nct.dvdBitRate = format == kFormatDVD ? request.dvdBitRate : 0;
    nct.folder = request.runFolder; // empty: the batch picks one
    for (int i = 0; i < request.paths.size(); ++i) {
        const int index = single ? request.selected : i;
        if (index < 0 || index >= request.paths.size())
            break;
        // value() gives 0 for a path that has no known duration.
        nct.inputs.append({index, request.paths[index], request.durationsMs.value(index)});
        if (single)
            break;
    }

    for (int i = 0; i < request.paths.size(); ++i) {
        const int index = single ? request.selected : i;
        // value() gives an empty path for an out-of-range selection, which fails the existence
        // check below and is refused as a missing file.
        const QString input = request.paths.value(index);
        WriteLog(L"Convert file: %s", input);
        if (!QFileInfo::exists(input)) {
            messages.ShowMessage(QStringLiteral("The file does not exist.\n\n") + input +
                                     QStringLiteral("\n\nPlease click Browse to select a file"),
                                 MessageCaption::Application(), MessageIcon::Warning);
            ++refused;
        } else if (!CheckVideoFileExtension(input)) {
            messages.ShowMessage(input + QStringLiteral("\n\nThe file you have selected is not a video "
                                                        "file or this format is not supported"),
                                 MessageCaption::Warning(), MessageIcon::Warning);
            ++refused;
        } else {
            // The run folder is created only once an input is accepted, so a run whose inputs are
            // all refused creates no folder.
            QDir().mkpath(request.runFolder);
            plan.inputs << input;
            plan.inputIndices << index;
            // The name is made unique against the outputs planned so far, so two inputs that both
            // give clip_new.avi end up with distinct paths.
            plan.outputs << MakeUniqueOutputPath(PlanOutputPath(request.runFolder, input, format, index), plan.outputs);
        }
        if (single)
            break;
    }
    return plan;
}

// The encoder's lists are taken from the disc plan's titles in their order, with one encoding per
// title, and no file checks are made.
ConversionPlan ConversionPlanFrom(const DiscPlan& plan, const DiscProject& project, const AppSettings& settings) {
    ConversionPlan run;
    run.format = plan.format;
    run.parameters = plan.parameters;
    run.statusPrefix = plan.statusPrefix;
    run.dvdBudget = plan.dvdBudget;
    for (const PlannedTitle& t : plan.titles) {
        run.inputs << t.input;
        run.outputs << t.output;
        run.inputIndices << t.index;
        run.encodings << t.encoding;
    }
    // The second engine, should the encoder fail, converts the list as the project holds it.
    const bool single = plan.format == kFormatVCD || plan.format == kFormatSVCD;
    SecondEngineRun& nct = run.secondEngine;
    nct.format = plan.format;
    nct.settings = settings;
    nct.dvdBitRate = plan.format == kFormatDVD ? plan.dvdBitRate : 0;
    // The work-folder mark becomes an empty folder, so the second engine's batch picks its own.
    nct.folder = plan.runFolder == QLatin1String(kWorkFolderMark) ? QString() : plan.runFolder;
    for (int i = 0; i < project.titles.size(); ++i) {
        // For VCD and SVCD only the project title whose index matches the first planned title goes
        // in; when no titles are planned, none does.
        if (single && (plan.titles.isEmpty() || plan.titles.first().index != i))
            continue;
        nct.inputs.append({i, project.titles[i].source, project.titles[i].durationMs});
    }
    return run;
}
