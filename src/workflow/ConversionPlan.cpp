#include "workflow/ConversionPlan.h"

#include "engine/ConvertFileTask.h"
#include "media/VideoFileExtension.h"
#include "shell/Log.h"
#include "workflow/ConvertPlanning.h"

#include <QDir>
#include <QFileInfo>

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
    nct.folder = request.runFolder.isEmpty() ? QDir::homePath() : request.runFolder;
    for (int i = 0; i < request.paths.size(); ++i) {
        const int index = single ? request.selected : i;
        if (index < 0 || index >= request.paths.size())
            break;
        nct.inputs.append({index, request.paths[index], request.durationsMs.value(index)});
        if (single)
            break;
    }

    for (int i = 0; i < request.paths.size(); ++i) {
        const int index = single ? request.selected : i;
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
            QDir().mkpath(request.runFolder);
            plan.inputs << input;
            plan.outputs << MakeUniqueOutputPath(PlanOutputPath(request.runFolder, input, format, index), plan.outputs);
        }
        if (single)
            break;
    }
    return plan;
}
