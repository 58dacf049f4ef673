/*
 * Builds the dvd-info text for one source. It opens the source and rejects unplayable ones. It
 * takes the drive-list entry from DescribeDvdSource to learn the main title and the titles on
 * offer. It then lists the disc's titles, the title sets with their IFO parse result and VOB
 * files, and closing lines on the main title, encryption and damage. Any failure before the text
 * starts returns nullopt with `error` filled.
 */
#include "dvdtools/DvdInfoReport.h"

#include "disc/DvdInfoFiles.h"
#include "dvdtools/DvdIfo.h"
#include "dvdtools/DvdSourceLists.h"

#include <QStringList>

namespace dvdtools {
namespace {

// Only whole seconds are shown, because the fraction is dropped before formatting.
QString Clock(double seconds) { return FormatDuration(int(seconds)); }

// One MiB is 1048576 bytes, shown with one decimal, so 3221225472 bytes gives "3072.0 MiB".
QString MiB(std::int64_t bytes) { return QString::number(double(bytes) / 1048576.0, 'f', 1) + QStringLiteral(" MiB"); }

} // namespace

std::optional<QString> DvdInfoReport(const QString& path, QString& error) {
    const auto source = disc::DvdSource::Open(path, error);
    if (!source)
        return std::nullopt;
    // An empty reason means the source is playable; a non-empty one is returned as the error.
    error = disc::UnplayableReason(*source);
    if (!error.isEmpty())
        return std::nullopt;

    // The entry the drive lists would show for this source: its main title (the longest) is
    // the one Extract takes unless told otherwise.
    const std::optional<DriveEntry> entry = DescribeDvdSource(path, error);
    if (!entry)
        return std::nullopt;
    // If the title table cannot be read, the list is empty, so the report shows "Titles: 0" rather
    // than failing.
    const std::vector<disc::DiscTitle> titles = disc::ReadDiscTitles(*source).value_or(std::vector<disc::DiscTitle>());
    // A title counts as offered when the entry lists it, which means its title set's IFO and VOB
    // files were found while measuring.
    const auto offered = [&](int number) {
        for (const TitleChoice& t : entry->titles)
            if (t.title == number)
                return true;
        return false;
    };

    QString out;
    out += QStringLiteral("Source: %1\n").arg(path);
    out += QStringLiteral("Label: %1\n").arg(source->Label());
    out += QStringLiteral("Titles: %1\n").arg(titles.size());
    for (const disc::DiscTitle& t : titles) {
        QStringList audio;
        for (const disc::AudioStreamInfo& a : t.audio)
            audio << QStringLiteral("%1 0x%2").arg(a.format).arg(a.id, 2, 16, QLatin1Char('0'));
        out += QStringLiteral("  Title %1: %2 (%3 s), title set %4, chapters: %5, audio: %6, subtitles: %7")
                   .arg(t.number)
                   .arg(Clock(t.seconds))
                   .arg(t.seconds, 0, 'f', 2)
                   .arg(t.titleSet)
                   .arg(t.chapters)
                   .arg(audio.isEmpty() ? QStringLiteral("none") : audio.join(QStringLiteral(", ")))
                   .arg(t.subtitles.size());
        // The main title is marked first; any other title missing from the entry's titles is
        // reported as lacking its video files.
        if (t.number == entry->mainTitle)
            out += QStringLiteral(" (main movie, extracted by default)");
        else if (!offered(t.number))
            out += QStringLiteral(" (its video files are missing)");
        out += QLatin1Char('\n');
    }
    const auto sets = source->TitleSets();
    out += QStringLiteral("Title sets: %1\n").arg(sets.size());
    // One library is reused for every title set; each ParseIfo drops the previous set's chains.
    DvdReadingLibrary library;
    for (const int ts : sets) {
        out += QStringLiteral("  Title set %1:").arg(ts);
        if (!library.ParseIfo(*source, ts))
            out += QStringLiteral(" information file cannot be read;");
        else
            out += QStringLiteral(" %1 program chains;").arg(library.ProgramChains().size());
        const auto vobs = source->TitleVobs(ts);
        out += QStringLiteral(" VOB files:");
        if (vobs.empty())
            out += QStringLiteral(" none");
        for (const disc::VideoTsFile& v : vobs)
            out += QStringLiteral(" %1 (%2)").arg(v.name, MiB(v.size));
        out += QLatin1Char('\n');
    }
    out += QLatin1Char('\n');
    // mainTitle is 0 when no offered title was found, and the entry's duration then keeps its
    // default "00:00:00".
    if (entry->mainTitle > 0)
        out += QStringLiteral("Main title: title %1, %2 (title set %3)\n")
                   .arg(entry->mainTitle)
                   .arg(entry->duration)
                   .arg(entry->mainTitleSet);
    else
        out += QStringLiteral("Main title: none (%1)\n").arg(entry->duration);
    if (entry->encrypted)
        out += disc::EncryptedDiscMessage() + QLatin1Char('\n');
    if (!entry->damaged.isEmpty())
        out += QStringLiteral("Warning: this DVD is damaged or incomplete; Clone and Extract refuse it.\n") +
               entry->damaged + QLatin1Char('\n');
    return out;
}

} // namespace dvdtools
