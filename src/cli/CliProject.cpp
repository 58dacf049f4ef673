/*
 * Builds the disc project for a run: either the titles and choices of a project file, or a new
 * project seeded from the settings and the stored DVD format's size and encoding. The named files
 * are added after the project's titles, and all titles are probed again through an InputFileList,
 * which says on `messages` why a file is refused. The command-line options are then laid over the
 * disc's choices. `refused` counts both project titles the open left out and files the probe
 * refused. With --save-project the project is saved after the options are applied, so the file
 * holds this run's choices.
 */
#include "cli/CliProject.h"

#include "cli/CommandLine.h"
#include "formats/AppSettings.h"
#include "formats/OutputFormats.h"
#include "media/InputFileList.h"
#include "shell/Log.h"
#include "workflow/DiscPlanning.h"
#include "workflow/ProjectFile.h"

#include <QFileInfo>

std::optional<CliProject> ProjectFromOptions(const CliOptions& options, const AppSettings& settings,
                                             MessageSink& messages, std::FILE* err) {
    CliProject result;
    DiscProject& project = result.project;
    QList<ProjectTitle> titles;
    if (options.project) {
        const ProjectOpenResult opened = OpenProject(*options.project);
        if (!opened.project) {
            CliPrint(err, QStringLiteral("trovik-cli: %1\n").arg(opened.error));
            return std::nullopt;
        }
        project = *opened.project;
        // The project's titles are set aside before project.titles is cleared below, so they are
        // probed again together with the new files.
        titles = project.titles;
        for (const ProjectProblem& p : opened.problems)
            CliPrint(err, QStringLiteral("trovik-cli: title %1 of the project left out: %2 (%3)\n")
                              .arg(p.index + 1)
                              .arg(p.title.source, p.reason));
        result.refused += int(opened.problems.size());
    } else {
        project = NewProject(settings);
        // -1 stands for no file chosen; --select later stores its number counted from 0.
        project.disc.selected = -1; // VCD and SVCD: none chosen yet
        // The disc's size and encoding as the DVD settings have them.
        AppSettings stored = settings;
        OutputFormats formats;
        stored.LoadFormats(formats);
        if (const OutputFormat* dvd = formats.Get(kFormatDVD)) {
            project.disc.size = dvd->GetDiscSize() == 1 ? DiscSize::Dvd9 : DiscSize::Dvd5;
            project.disc.encoding = dvd->GetEncodingMode() == 1 ? EncodingMode::Best : EncodingMode::Standard;
        }
    }
    for (const QString& f : options.files) {
        ProjectTitle title;
        title.source = QFileInfo(f).absoluteFilePath();
        // --chapters applies only to files named on the command line, not to titles from the
        // project file.
        if (options.chapters)
            title.chapterMinutes = *options.chapters;
        titles << title;
    }

    // Every title as the window's list takes it: probed, or refused with its message.
    InputFileList list(messages);
    project.titles.clear();
    // Each title is taken by copy, so its duration is set on the copy that goes into the project.
    for (ProjectTitle title : titles) {
        if (!list.AddFile(title.source)) {
            ++result.refused;
            continue;
        }
        // The record just added is the last one; its duration is in seconds, so 95 s becomes 95000
        // ms.
        title.durationMs = qint64(list.Records().last().duration) * 1000;
        project.titles << title;
    }

    if (options.format)
        project.disc.format = *options.format;
    if (options.quality)
        project.disc.quality = *options.quality;
    if (options.outputFolder)
        project.disc.outputFolder = QFileInfo(*options.outputFolder).absoluteFilePath();
    // --select counts from 1 and the disc counts from 0: --select 2 stores 1.
    if (options.select)
        project.disc.selected = *options.select - 1;
    if (options.device)
        project.disc.device = *options.device;
    if (options.discSize)
        project.disc.size = *options.discSize == 1 ? DiscSize::Dvd9 : DiscSize::Dvd5;
    if (options.encoding)
        project.disc.encoding = *options.encoding == 1 ? EncodingMode::Best : EncodingMode::Standard;

    if (options.saveProject) {
        QString error;
        if (!SaveProject(project, *options.saveProject, &error)) {
            CliPrint(err, QStringLiteral("trovik-cli: %1\n").arg(error));
            return std::nullopt;
        }
    }
    return result;
}
