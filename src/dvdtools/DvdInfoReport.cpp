#include "dvdtools/DvdInfoReport.h"

#include "dvdtools/DvdIfo.h"
#include "dvdtools/DvdSourceLists.h"

#include <QStringList>

namespace dvdtools {
namespace {

QString Clock(double seconds) { return FormatDuration(int(seconds)); }

QString MiB(std::int64_t bytes) { return QString::number(double(bytes) / 1048576.0, 'f', 1) + QStringLiteral(" MiB"); }

} // namespace

std::optional<QString> DvdInfoReport(const QString& path, QString& error) {
    const auto source = disc::DvdSource::Open(path, error);
    if (!source)
        return std::nullopt;
    error = disc::UnplayableReason(*source);
    if (!error.isEmpty())
        return std::nullopt;

    // The entry the drive lists would show for this source: its main title set is the one
    // Extract takes unless told otherwise.
    const std::optional<DriveEntry> entry = DescribeDvdSource(path, error);
    if (!entry)
        return std::nullopt;
    const auto secondsOf = [&](int titleSet) -> std::optional<int> {
        for (const TitleChoice& t : entry->titles)
            if (t.titleSet == titleSet)
                return t.seconds;
        return std::nullopt;
    };

    QString out;
    out += QStringLiteral("Source: %1\n").arg(path);
    out += QStringLiteral("Label: %1\n").arg(source->Label());
    const auto sets = source->TitleSets();
    out += QStringLiteral("Title sets: %1\n").arg(sets.size());
    DvdReadingLibrary library;
    for (const int ts : sets) {
        out += QStringLiteral("\nTitle set %1").arg(ts);
        if (const auto seconds = secondsOf(ts))
            out += QStringLiteral(": %1").arg(FormatDuration(*seconds));
        if (ts == entry->mainTitleSet)
            out += QStringLiteral(" (main movie, extracted by default)");
        out += QLatin1Char('\n');
        if (!library.ParseIfo(*source, ts)) {
            out += QStringLiteral("  information file cannot be read\n");
            continue;
        }
        const auto& chains = library.ProgramChains();
        const int longest = LongestProgramChain(chains);
        for (std::size_t i = 0; i < chains.size(); ++i) {
            QStringList audio;
            for (const disc::AudioStreamInfo& a : chains[i].audio)
                audio << QStringLiteral("%1 0x%2").arg(a.format).arg(a.id, 2, 16, QLatin1Char('0'));
            out += QStringLiteral("  Title %1: %2 (%3 s)%4, audio: %5, subtitles: %6\n")
                       .arg(i + 1)
                       .arg(Clock(chains[i].seconds))
                       .arg(chains[i].seconds, 0, 'f', 2)
                       .arg(int(i) == longest ? QStringLiteral(" longest") : QString())
                       .arg(audio.isEmpty() ? QStringLiteral("none") : audio.join(QStringLiteral(", ")))
                       .arg(chains[i].subtitles.size());
        }
        const auto vobs = source->TitleVobs(ts);
        out += QStringLiteral("  VOB files:");
        if (vobs.empty())
            out += QStringLiteral(" none");
        for (const disc::VideoTsFile& v : vobs)
            out += QStringLiteral(" %1 (%2)").arg(v.name, MiB(v.size));
        out += QLatin1Char('\n');
    }
    out += QLatin1Char('\n');
    if (entry->mainTitleSet > 0)
        out += QStringLiteral("Main title: title set %1, %2\n").arg(entry->mainTitleSet).arg(entry->duration);
    else
        out += QStringLiteral("Main title: none (%1)\n").arg(entry->duration);
    if (entry->encrypted)
        out += disc::EncryptedDiscMessage() + QLatin1Char('\n');
    return out;
}

} // namespace dvdtools
