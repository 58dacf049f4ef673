/*
 * Attaches the command line's subtitle choices to a project's titles, and formats one title's
 * planned tracks as indented lines for the dry run.
 */
#include "cli/SubtitleOptions.h"

#include <QFileInfo>

void ApplySubtitleOptions(DiscProject& project, const CliOptions& options) {
    for (ProjectTitle& t : project.titles) {
        const QString source = QFileInfo(t.source).absoluteFilePath();
        if (options.noSubtitles)
            t.autoSubtitles = false;
        // Each subtitle option names its file by index into options.files and is matched by
        // absolute path. Two titles with the same source therefore both receive the subtitle.
        for (const CliOptions::Subtitle& s : options.subtitles)
            if (QFileInfo(options.files.value(s.file)).absoluteFilePath() == source) {
                ProjectSubtitle sub;
                sub.file = s.path;
                sub.language = s.language;
                t.subtitles << sub;
            }
    }
}

QStringList TitleTrackLines(const TitleTrackPlan& plan) {
    QStringList lines;
    for (const QString& l : DescribeTitleTracks(plan))
        lines << QStringLiteral("     ") + l;
    // Empty audio or subtitle lists get an explicit line, so their absence shows in the listing.
    if (plan.audio.empty())
        lines << QStringLiteral("     no audio");
    if (plan.subtitles.empty())
        lines << QStringLiteral("     no subtitles");
    for (const QString& n : plan.notes)
        lines << QStringLiteral("     note: ") + n;
    return lines;
}
