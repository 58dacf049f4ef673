#include "cli/SubtitleOptions.h"

#include <QFileInfo>

void ApplySubtitleOptions(TitleChoices& titles, const CliOptions& options) {
    if (options.noSubtitles)
        titles.SetAutoSubtitles(false);
    for (const CliOptions::Subtitle& s : options.subtitles) {
        ProjectTitle t = titles.For(QFileInfo(options.files.value(s.file)).absoluteFilePath());
        ProjectSubtitle sub;
        sub.file = s.path;
        sub.language = s.language;
        t.subtitles << sub;
        titles.Set(t);
    }
}

QStringList TitleTrackLines(const TitleTrackPlan& plan) {
    QStringList lines;
    for (const QString& l : DescribeTitleTracks(plan))
        lines << QStringLiteral("     ") + l;
    if (plan.audio.empty())
        lines << QStringLiteral("     no audio");
    if (plan.subtitles.empty())
        lines << QStringLiteral("     no subtitles");
    for (const QString& n : plan.notes)
        lines << QStringLiteral("     note: ") + n;
    return lines;
}
