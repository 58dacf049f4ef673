/*
 * Plans a convert run without running it. It loads the stored settings and output formats, builds
 * the project from the options and applies the subtitle options. It then hands project and
 * settings to PlanDisc and prints what the plan holds. Subtitles are applied before planning, so
 * each title's track lines and the encoder command lines include them. Plan output goes to out;
 * warnings, refusals and the plan's skip messages go to err.
 */
#include "cli/DryRunCommand.h"

#include "cli/CliProject.h"
#include "cli/CommandLine.h"
#include "cli/SubtitleOptions.h"
#include "disc/TitleTrackSetup.h"
#include "engine/EncoderLocation.h"
#include "formats/AppSettings.h"
#include "formats/FormatTables.h"
#include "formats/OutputFormats.h"
#include "workflow/DiscPlanning.h"

#include <QFileInfo>

namespace {
void Print(std::FILE* f, const QString& text) { CliPrint(f, text); }
} // namespace

int RunDryRun(const CliOptions& options, std::FILE* out, std::FILE* err) {
    // The stored settings as the run reads them, without creating the default output
    // folder or writing anything back.
    AppSettings settings;
    // Defaults are set first so that LoadSettings only overrides what is actually stored.
    settings.SetDefaultSettings(true, false);
    settings.LoadSettings();
    OutputFormats formats;
    settings.LoadFormats(formats);
    // A stored format index outside 0..kFormatSVCD is replaced by DVD before the settings reach
    // the project and the plan.
    if (settings.outputFormat < 0 || settings.outputFormat > kFormatSVCD)
        settings.outputFormat = kFormatDVD;

    TerminalPrompt messages(options.yes, out, err);
    // When no project can be made, the status is kExitFailed and nothing more is printed here.
    std::optional<CliProject> made = ProjectFromOptions(options, settings, messages, err);
    if (!made)
        return kExitFailed;
    ApplySubtitleOptions(made->project, options);
    const DiscProject& project = made->project;

    PlanningContext context;
    context.settings = settings;
    context.formats = &formats;
    context.encoder = GetEncoderPath();
    // The encoder path is part of the context so the printed command lines name the program the
    // run would start.
    const DiscPlan plan = PlanDisc(project, context);
    // formats.Get can return null, in which case the Format line shows an empty name.
    const OutputFormat* format = formats.Get(project.disc.format);

    Print(out, QStringLiteral("Dry run: nothing is converted or written.\n"));
    Print(out, QStringLiteral("Format: %1, quality step %2\n")
                   .arg(format ? QString::fromWCharArray(format->GetOutputFormat()) : QString())
                   .arg(plan.qualityStep));
    Print(out, QStringLiteral("Files:\n"));
    for (int i = 0; i < project.titles.size(); ++i) {
        Print(out, QStringLiteral("  %1. %2 (%3)\n")
                       .arg(i + 1)
                       .arg(project.titles[i].source, PlayingTimeText(project.titles[i].durationMs)));
        if (project.disc.format == kFormatDVD) // the title's tracks, as the disc will have them
            for (const QString& line : TitleTrackLines(PlanTitleTracksOf(project.titles[i])))
                Print(out, line + QLatin1Char('\n'));
    }
    Print(out, QStringLiteral("Total: %1\n").arg(plan.fit.text));
    // Newlines in the warning become spaces, so it stays a single line on err.
    if (!plan.fit.warning.isEmpty())
        Print(err, QStringLiteral("trovik-cli: warning: %1\n").arg(QString(plan.fit.warning).replace(QLatin1Char('\n'), QLatin1Char(' '))));
    // Format, file list and total are already printed before an empty project fails, so the user
    // still sees what was planned.
    if (project.titles.isEmpty()) {
        Print(err, QStringLiteral("trovik-cli: no input file could be added: nothing to convert\n"));
        return kExitFailed;
    }
    if (plan.Refused()) {
        // When the titles do not fit, the fit text comes before the refusal. When they fit, only
        // the refusal is shown.
        const QString reason = plan.fit.fits ? plan.refusal : plan.fit.text + QLatin1Char('\n') + plan.refusal;
        Print(err, QStringLiteral("trovik-cli: this run cannot be made: %1\n").arg(reason));
        return kExitFailed;
    }
    // The run's own messages for the files it leaves out.
    for (const SkippedTitle& skipped : plan.skipped)
        messages.ShowMessage(skipped.message, skipped.caption, MessageIcon::Warning);
    // The CD count is printed for disc formats other than DVD.
    if (IsDiscFormat(plan.format) && plan.format != kFormatDVD)
        Print(out, QStringLiteral("CDs: %1\n").arg(plan.fit.cdCount));
    Print(out, QStringLiteral("Encoder command lines:\n"));
    for (const QString& line : plan.CommandLines())
        Print(out, line + QLatin1Char('\n'));
    if (plan.format == kFormatDVD)
        Print(out, QStringLiteral("Then: the DVD-Video is authored with a title menu and burned (or written as "
                                  "a disc image).\n"));
    else if (IsDiscFormat(plan.format))
        Print(out, QStringLiteral("Then: the file is burned to %1.\n")
                       .arg(plan.fit.cdCount == 1 ? QStringLiteral("one CD") : QStringLiteral("%1 CDs").arg(plan.fit.cdCount)));
    // Files refused while building the project and titles the plan skips both count here. One
    // refused file out of five makes the status kExitFailed, as does a plan left with no titles,
    // even though the whole plan was printed.
    const int refused = made->refused + int(plan.skipped.size());
    return refused > 0 || plan.titles.isEmpty() ? int(kExitFailed) : int(kExitOk);
}
