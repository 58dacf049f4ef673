/*
 * Turns a disc project and its context into a run's plan. It first settles the format, merging the
 * project's quality, TV system and aspect over a copy of the stored choices. Then it measures the
 * fit over every title's length and tracks, and refuses a run that cannot be made. Finally it
 * plans an encoding and a unique output for each usable title. Refusals return before any title is
 * planned, so a refused plan has no titles, though it may already carry the fit and the track
 * notes. CommandLines later turns the planned titles back into shell lines, one for each encoder
 * pass.
 */
#include "workflow/DiscPlanning.h"

#include "engine/ConvertFileTask.h"
#include "formats/FormatTables.h"
#include "formats/OutputFormats.h"
#include "media/MessageSink.h"
#include "media/SubtitleFile.h"
#include "media/VideoFileExtension.h"
#include "shell/Log.h"
#include "workflow/ConvertPlanning.h"
#include "workflow/TitleTracks.h"

#include <QFileInfo>
#include <algorithm>
#include <QRegularExpression>

namespace {

// Minutes come from integer division: 7,260,000 ms gives "121 minutes". The fit's own line
// follows, ended by a period.
QString TooLongForOneDvd(qint64 totalMs, const QString& fit) {
    return QStringLiteral("The videos are too long for one DVD: %1 minutes in all.\n%2.")
        .arg(totalMs / 60000)
        .arg(fit);
}

// Only SVCD adds the "S", so the same sentence reads "per VCD" or "per SVCD".
QString NoSelection(int format) {
    return QStringLiteral("Trovik DVD Creator Pro can burn only one (the selected) file per ") +
           (format == kFormatSVCD ? QStringLiteral("S") : QString()) +
           QStringLiteral("VCD. Please select a file and press 'Start' again.");
}

// Why `source` cannot be converted (the message the run shows), or empty.
SkippedTitle CheckSource(int index, const QString& source) {
    const QFileInfo info(source);
    // Existence is checked first, so a missing path always gets the application caption, never the
    // warning.
    if (!info.exists())
        return {index, source,
                QStringLiteral("The file does not exist.\n\n") + source +
                    QStringLiteral("\n\nPlease click Browse to select a file"),
                MessageCaption::Application()};
    if (info.isDir() || !CheckVideoFileExtension(source))
        return {index, source,
                source + QStringLiteral("\n\nThe file you have selected is not a video file or this format is not "
                                        "supported"),
                MessageCaption::Warning()};
    // An empty result keeps index -1, which PlanDisc reads as "nothing wrong".
    return {};
}

} // namespace

// Words made only of the listed characters stay bare. Any other word is single-quoted, with each '
// written as '\'' (close, escaped quote, reopen): it's becomes 'it'\''s'. An empty word fails the
// match and comes out as ''.
QString ShellWord(const QString& word) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_@%+=:,./-]+$"));
    if (plain.match(word).hasMatch())
        return word;
    return QLatin1Char('\'') + QString(word).replace(QLatin1Char('\''), QStringLiteral("'\\''")) + QLatin1Char('\'');
}

// The pass log prefix comes from the output path, so both passes of a title meet at the same log.
QStringList PlannedTitle::Arguments(int pass) const {
    if (pass < 0)
        pass = EncoderPassNumbers(encoding.parameters).back();
    return EncoderArgumentVector(TitleEncoderOptions(encoding, input, output, {pass, PassLogPrefix(output)}));
}

// Lines follow the titles in order; a two-pass title gives two lines, the log-writing pass first.
QStringList DiscPlan::CommandLines() const {
    QStringList lines;
    for (const PlannedTitle& t : titles) {
        // Two passes: the one that writes the log, then the one that encodes by it.
        for (int pass : EncoderPassNumbers(t.encoding.parameters)) {
            QString line = ShellWord(encoder);
            for (const QString& argument : t.Arguments(pass))
                line += QLatin1Char(' ') + ShellWord(argument);
            lines << line;
        }
    }
    return lines;
}

// Only the format is copied; every optional stays unset so it follows the settings.
DiscProject NewProject(const AppSettings& settings) {
    DiscProject project;
    project.disc.format = settings.outputFormat;
    return project;
}

// The audio maps are replaced only for DVD titles that list audio streams. Otherwise
// FitTitleEncoding's own audio choice stands.
TitleEncoding PlanTitleEncoding(const EncodingParameters& parameters, const ProjectTitle& title,
                                const ProjectDisc& disc) {
    TitleEncoding encoding = FitTitleEncoding(parameters, title.source);
    // A DVD title's audio tracks: its own choice, or every stream that can be decoded.
    if (disc.format == kFormatDVD && !title.audio.isEmpty()) {
        std::vector<int> streams;
        for (const PlannedAudio& a : PlanTitleTracks(title, ProbeSourceTracks(title.source)).audio)
            streams.push_back(a.sourceStream);
        SetAudioMaps(encoding, streams);
    }
    return encoding;
}

DiscPlan PlanDisc(const DiscProject& project, const PlanningContext& context) {
    const ProjectDisc& disc = project.disc;
    DiscPlan plan;
    plan.format = disc.format;
    plan.encoder = context.encoder;
    // The project's quality wins; an unset one takes the settings' step.
    plan.qualityStep = disc.quality.value_or(context.settings.QualityStep());
    plan.statusPrefix = StatusPrefixForFormat(disc.format);
    // Without formats, or with an unknown index, the plan is refused before anything else.
    const OutputFormat* stored = context.formats ? context.formats->Get(disc.format) : nullptr;
    if (!stored) {
        plan.refusal = QStringLiteral("There is no output format %1.").arg(disc.format);
        return plan;
    }
    const int count = int(project.titles.size());
    if (count == 0) {
        plan.refusal = QStringLiteral("No input files added.\nPlease click 'Add File' to add files!");
        return plan;
    }

    // The format's parameters with the project's own choices over the stored ones.
    OutputFormat format = *stored;
    // The changes go to a copy, so the stored formats passed in are only read.
    format.SetQualityStep(plan.qualityStep);
    // Index 1 is PAL and 0 is NTSC. The TV system applies to disc formats only, the aspect to DVD
    // only.
    if (disc.pal && IsDiscFormat(disc.format))
        format.SetIndex(FormatField::VideoCodec, *disc.pal ? 1 : 0);
    if (disc.aspect && disc.format == kFormatDVD)
        format.SetIndex(FormatField::Aspect, *disc.aspect);

    const bool single = disc.format == kFormatVCD || disc.format == kFormatSVCD;
    DiscFitRequest fitRequest;
    fitRequest.format = disc.format;
    for (const ProjectTitle& t : project.titles)
        fitRequest.durationsMs << t.durationMs;
    // With one title the selection is always 0, whatever disc.selected holds. With several, a
    // stale index such as 3 for 2 titles is refused below.
    fitRequest.selected = count > 1 ? disc.selected : 0;
    fitRequest.tableVideoBitRate = format.VideoBitRate();
    fitRequest.dvdBitrateSetting = context.settings.dvdBitrate;
    // The disc and every title's tracks: the fit counts them all.
    fitRequest.discSize = disc.size;
    fitRequest.encoding = disc.encoding;
    fitRequest.audioBitRate = format.AudioBitRate();
    for (const ProjectTitle& t : project.titles) {
        if (disc.format == kFormatDVD) {
            // The tracks the title really gets: its choice or every decodable stream, and the
            // subtitles found in and beside its source.
            const TitleTrackPlan tracks = PlanTitleTracks(t, ProbeSourceTracks(t.source));
            // At least one audio track is budgeted even when none is planned, so the fit never
            // counts a title as video alone.
            fitRequest.audioTracks << std::max(1, int(tracks.audio.size()));
            fitRequest.subtitleTracks << int(tracks.subtitles.size());
            plan.trackNotes << tracks.notes;
            // A subtitle file that cannot be read is left out; one that was repaired says how.
            for (const PlannedSubtitle& sub : tracks.subtitles) {
                // Subtitle streams of the source have no file to read.
                if (sub.file.isEmpty())
                    continue;
                const SubtitleRead read = ReadSubtitleFile(sub.file, t.durationMs);
                if (!read.document)
                    plan.trackNotes << read.error + QStringLiteral(" It is left out.");
                else
                    plan.trackNotes << read.document->notes;
            }
        } else {
            // Other formats count one audio track and no subtitles per title.
            fitRequest.audioTracks << 1;
            fitRequest.subtitleTracks << 0;
        }
        fitRequest.sceneMenus += t.sceneMenu ? 1 : 0;
    }
    // The fit is computed before any refusal, so a refused plan still shows the playing time and
    // the fit's text.
    plan.fit = PlanDiscFit(fitRequest);
    plan.totalMs = plan.fit.totalMs;

    if (disc.format == kFormatDVD) {
        // The title count is refused before the length.
        if (const QString refusal = DvdTitleCountRefusal(count); !refusal.isEmpty()) {
            plan.refusal = refusal;
            return plan;
        }
        if (!plan.fit.fits) {
            plan.refusal = TooLongForOneDvd(plan.totalMs, plan.fit.text);
            return plan;
        }
    }
    // Other formats take -1 and plan every title.
    const int selected = single ? fitRequest.selected : -1;
    if (single && (selected < 0 || selected >= count)) {
        plan.refusal = NoSelection(disc.format);
        return plan;
    }

    plan.parameters = format.GetEncodingParameters();
    if (disc.format == kFormatDVD) {
        // The kbit/s rate from the settings is kept beside the fit's own rate in the parameters.
        plan.dvdBitRate = ComputeDvdBitRate(plan.totalMs, context.settings.dvdBitrate);
        // The table's rate when the disc holds the run at it, else the rate that fills it
        // (two passes); the titles are measured against the disc again once encoded.
        ApplyDvdFit(plan.parameters, plan.fit);
        // The same request is kept, so encoded titles are later measured with the tracks the fit
        // counted.
        plan.dvdBudget = DvdBudgetRequestFor(fitRequest);
    }

    // The context's folder wins. Otherwise disc formats show the work-folder mark, and other
    // formats use the project's output folder, then the settings'.
    plan.runFolder = context.runFolder;
    if (plan.runFolder.isEmpty())
        plan.runFolder = IsDiscFormat(disc.format) ? QString::fromLatin1(kWorkFolderMark)
                         : disc.outputFolder.isEmpty() ? context.settings.outputFolder
                                                       : disc.outputFolder;
    plan.layout.menu = project.menu;
    // Outputs already planned in this run, so two sources with the same name get distinct outputs.
    QStringList taken;
    for (int i = 0; i < count; ++i) {
        if (single && i != selected)
            continue;
        const ProjectTitle& title = project.titles[i];
        // A skipped title enters neither titles nor layout, so layout.titles stays aligned with
        // titles.
        if (SkippedTitle skip = CheckSource(i, title.source); skip.index >= 0) {
            plan.skipped << skip;
            continue;
        }
        PlannedTitle planned;
        planned.index = i;
        planned.input = title.source;
        planned.durationMs = title.durationMs;
        planned.output = MakeUniqueOutputPath(PlanOutputPath(plan.runFolder, title.source, disc.format, i), taken);
        planned.encoding = PlanTitleEncoding(plan.parameters, title, disc);
        taken << planned.output;
        plan.titles << planned;
        if (disc.format == kFormatDVD) {
            LayoutTitle layout;
            // The fallback label drops only the last suffix: "/v/holiday.part1.avi" gives
            // "holiday.part1".
            layout.label = title.label.isEmpty() ? QFileInfo(title.source).completeBaseName() : title.label;
            layout.chapterPointsMs = title.chapterPointsMs;
            // An unset chapter interval takes the format's chapter minutes.
            layout.chapterMinutes = title.chapterMinutes.value_or(format.GetChapterMinutes());
            plan.layout.titles << layout;
        }
    }
    return plan;
}
