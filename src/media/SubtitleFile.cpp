/*
 * Turns subtitle bytes into a sorted list of timed cues. ReadSubtitleFile checks the path and
 * size, then passes the bytes to ParseSubtitles. ParseSubtitles decodes them, picks the format
 * from the content, and hands the lines to ParseBlocks (SubRip, WebVTT) or ParseAss (SSA/ASS),
 * both of which read times through ParseSubtitleTime. It then repairs the cue list in a fixed
 * order (sort, drop empty cues, cut to the video's length, note overlaps) and returns a document
 * with notes or an error sentence.
 */
#include "media/SubtitleFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTime>

#include <algorithm>

namespace {

// 64 × 1,048,576 = 67,108,864 bytes; larger files are refused.
constexpr qint64 kMaxSubtitleBytes = 64LL << 20;

// The count is clamped to one day less a millisecond because QTime holds only times within a day;
// 3,723,000 gives "01:02:03".
QString Clock(qint64 ms) {
    return QTime::fromMSecsSinceStartOfDay(int(std::clamp<qint64>(ms, 0, 86399999))).toString(QStringLiteral("HH:mm:ss"));
}

// SubRip and WebVTT markup as ASS override tags: <i> <b> <u> (and their ends) kept, other
// tags (<font>, <v Name>, <c.class>, cue timestamps) dropped, the usual entities decoded.
QString MarkupToAss(QString text) {
    // Group 1 is the optional slash of a closing tag, group 2 the tag's letters; a tag with no
    // letters, such as a WebVTT timestamp <00:01.000>, gets an empty name and is dropped.
    static const QRegularExpression tag(QStringLiteral("<\\s*(/?)\\s*([a-zA-Z]*)[^>]*>"));
    QString out;
    qsizetype at = 0;
    for (auto it = tag.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += text.mid(at, m.capturedStart() - at);
        at = m.capturedEnd();
        const QString name = m.captured(2).toLower();
        if (name == QLatin1String("i") || name == QLatin1String("b") || name == QLatin1String("u"))
            out += QStringLiteral("{\\%1%2}").arg(name, m.captured(1).isEmpty() ? QStringLiteral("1") : QStringLiteral("0"));
    }
    out += text.mid(at);
    out.replace(QLatin1String("&lt;"), QLatin1String("<"));
    out.replace(QLatin1String("&gt;"), QLatin1String(">"));
    out.replace(QLatin1String("&nbsp;"), QString(QChar(0xa0)));
    // &amp; is decoded last so that a written "&amp;lt;" ends as the text "&lt;" rather than "<".
    out.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return out;
}

// A "start --> end" line of SubRip or WebVTT (WebVTT's cue settings may follow).
bool ParseTimeLine(const QString& line, qint64& start, qint64& end) {
    const qsizetype arrow = line.indexOf(QLatin1String("-->"));
    if (arrow < 0)
        return false;
    start = ParseSubtitleTime(line.left(arrow).trimmed());
    // Only the first space-separated word after the arrow is the end time, so WebVTT cue settings
    // after it are ignored.
    end = ParseSubtitleTime(line.mid(arrow + 3).trimmed().section(QLatin1Char(' '), 0, 0));
    return start >= 0 && end >= 0;
}

// SubRip and WebVTT: blocks apart by blank lines, each with a time line and the text below.
std::vector<SubtitleCue> ParseBlocks(const QStringList& lines, bool vtt) {
    std::vector<SubtitleCue> cues;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        qint64 start = 0, end = 0;
        if (!ParseTimeLine(lines[i], start, end))
            continue;
        QStringList text;
        qsizetype j = i + 1;
        for (; j < lines.size() && !lines[j].trimmed().isEmpty(); ++j) {
            qint64 s, e;
            // A time line inside the text starts the next cue, so a missing blank line does not
            // merge two cues.
            if (ParseTimeLine(lines[j], s, e)) // a block without its blank line after it
                break;
            text << lines[j].trimmed();
        }
        // A SubRip number line just before the next cue's times is not text.
        if (!vtt && j < lines.size() && !text.isEmpty() && lines[j].trimmed().isEmpty() == false) {
            bool number = false;
            text.last().toInt(&number);
            if (number)
                text.removeLast();
        }
        cues.push_back({start, end, MarkupToAss(text.join(QLatin1Char('\n'))), {}});
        // The outer ++i then resumes at line j, the blank line or the next time line.
        i = j - 1;
    }
    return cues;
}

struct AssParse {
    QString header;
    std::vector<SubtitleCue> cues;
    bool hasEvents = false;
};

AssParse ParseAss(const QStringList& lines) {
    AssParse r;
    QStringList format = {QStringLiteral("layer"), QStringLiteral("start"), QStringLiteral("end"),
                          QStringLiteral("style"), QStringLiteral("name"),  QStringLiteral("marginl"),
                          QStringLiteral("marginr"), QStringLiteral("marginv"), QStringLiteral("effect"),
                          QStringLiteral("text")};
    bool inEvents = false;
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // Each section header switches inEvents; hasEvents stays true once any [Events] header
            // has been seen.
            inEvents = line.compare(QLatin1String("[Events]"), Qt::CaseInsensitive) == 0;
            r.hasEvents = r.hasEvents || inEvents;
            if (!inEvents && r.hasEvents)
                continue; // sections after the events (fonts, pictures) are not needed
        }
        // Until the first [Events] header, every raw line, section headers included, goes into the
        // header.
        if (!r.hasEvents) {
            r.header += raw + QLatin1Char('\n');
            continue;
        }
        if (!inEvents)
            continue;
        if (line.startsWith(QLatin1String("Format:"), Qt::CaseInsensitive)) {
            format.clear();
            for (const QString& f : line.mid(7).split(QLatin1Char(',')))
                format << f.trimmed().toLower();
            continue;
        }
        if (!line.startsWith(QLatin1String("Dialogue:"), Qt::CaseInsensitive))
            continue;
        const QString body = line.mid(9);
        QStringList fields;
        qsizetype at = 0;
        // Cuts at the first format.size() - 1 commas only, so the last field (normally Text) keeps
        // its own commas; with the default 10 fields, 9 commas are cut.
        for (qsizetype f = 0; f + 1 < format.size(); ++f) {
            const qsizetype comma = body.indexOf(QLatin1Char(','), at);
            if (comma < 0)
                break;
            fields << body.mid(at, comma - at).trimmed();
            at = comma + 1;
        }
        if (fields.size() + 1 != format.size())
            continue;
        fields << body.mid(at);
        // A field the format lacks gives index -1, so fields.value returns an empty string and the
        // time -1, which skips the line; a missing style or text is just empty.
        const qint64 start = ParseSubtitleTime(fields.value(format.indexOf(QStringLiteral("start"))));
        const qint64 end = ParseSubtitleTime(fields.value(format.indexOf(QStringLiteral("end"))));
        if (start < 0 || end < 0)
            continue;
        r.cues.push_back({start, end, fields.value(format.indexOf(QStringLiteral("text"))),
                          fields.value(format.indexOf(QStringLiteral("style")))});
    }
    return r;
}

} // namespace

qint64 ParseSubtitleTime(const QString& text) {
    static const QRegularExpression re(QStringLiteral("^(?:(\\d+):)?(\\d{1,2}):(\\d{1,2})(?:[.,](\\d{1,3}))?$"));
    const QRegularExpressionMatch m = re.match(text.trimmed());
    if (!m.hasMatch())
        return -1;
    QString fraction = m.captured(4);
    const int digits = int(fraction.size());
    qint64 ms = fraction.isEmpty() ? 0 : fraction.toLongLong();
    // Scales a short fraction to milliseconds: "5" gives 500, "50" gives 500, "500" stays 500.
    for (int d = digits; d < 3 && digits > 0; ++d)
        ms *= 10;
    const qint64 minutes = m.captured(2).toLongLong(), seconds = m.captured(3).toLongLong();
    if (minutes > 59 || seconds > 59)
        return -1;
    // Example: "0:01:02.50" gives ((0 × 60 + 1) × 60 + 2) × 1000 + 500 = 62,500; "01:02.500"
    // matches with no hours and gives the same.
    return ((m.captured(1).toLongLong() * 60 + minutes) * 60 + seconds) * 1000 + ms;
}

QString DecodeSubtitleText(const QByteArray& bytes, QString* note) {
    if (bytes.startsWith("\xef\xbb\xbf"))
        return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xff\xfe") || bytes.startsWith("\xfe\xff")) {
        QStringDecoder d(bytes.startsWith("\xff\xfe") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        return d.decode(bytes.mid(2));
    }
    // Stateless, so an incomplete sequence at the end counts as an error rather than being held
    // for a later call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    if (note)
        *note = QStringLiteral("The text is not UTF-8; it was read as Latin-1 (ISO 8859-1).");
    return QString::fromLatin1(bytes);
}

bool IsSubtitleFileName(const QString& fileName) {
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    return suffix == QLatin1String("srt") || suffix == QLatin1String("ass") || suffix == QLatin1String("ssa") ||
           suffix == QLatin1String("vtt");
}

SubtitleRead ParseSubtitles(const QByteArray& bytes, const QString& name, qint64 videoMs) {
    SubtitleDocument doc;
    QString encodingNote;
    QString text = DecodeSubtitleText(bytes, &encodingNote);
    // Text holding a NUL character is refused as binary; this also refuses UTF-16 without a
    // byte-order mark, whose zero bytes decode to NUL.
    if (text.contains(QChar(0)))
        return {std::nullopt, QStringLiteral("%1 is not a subtitle file (it holds binary data).").arg(name)};
    if (!encodingNote.isEmpty())
        doc.notes << encodingNote;
    // "\r\n" is replaced before lone "\r" so it does not become two line breaks.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = text.split(QLatin1Char('\n'));
    const QString first = text.trimmed().left(64);

    if (first.startsWith(QLatin1String("WEBVTT"))) {
        doc.format = SubtitleFormat::WebVtt;
        doc.cues = ParseBlocks(lines, true);
    } else if (text.contains(QLatin1String("[Script Info]"), Qt::CaseInsensitive)) {
        doc.format = SubtitleFormat::SubStationAlpha;
        AssParse ass = ParseAss(lines);
        if (!ass.hasEvents)
            return {std::nullopt, QStringLiteral("%1 has no [Events] section: no subtitles to show.").arg(name)};
        doc.assHeader = ass.header;
        doc.cues = std::move(ass.cues);
    } else {
        doc.format = SubtitleFormat::SubRip;
        doc.cues = ParseBlocks(lines, false);
    }
    if (doc.cues.empty())
        return {std::nullopt,
                QStringLiteral("%1 is not a subtitle file: no cue in SubRip, SSA/ASS or WebVTT form was found.").arg(name)};

    const auto byStart = [](const SubtitleCue& a, const SubtitleCue& b) { return a.startMs < b.startMs; };
    // stable_sort keeps cues with equal starts in file order; the note is added only when the file
    // was out of order.
    if (!std::is_sorted(doc.cues.begin(), doc.cues.end(), byStart)) {
        std::stable_sort(doc.cues.begin(), doc.cues.end(), byStart);
        doc.notes << QStringLiteral("Cues out of order were put in order of time.");
    }
    const auto empty = std::remove_if(doc.cues.begin(), doc.cues.end(),
                                      [](const SubtitleCue& c) { return c.endMs <= c.startMs; });
    if (const auto n = std::distance(empty, doc.cues.end()); n > 0) {
        doc.cues.erase(empty, doc.cues.end());
        doc.notes << QStringLiteral("%1 cue(s) ending before they start were left out.").arg(n);
    }
    // Relies on the sort above: in start order every cue at or after videoMs lies in one tail,
    // erased at once.
    if (videoMs > 0) {
        const auto late = std::find_if(doc.cues.begin(), doc.cues.end(),
                                       [videoMs](const SubtitleCue& c) { return c.startMs >= videoMs; });
        if (const auto n = std::distance(late, doc.cues.end()); n > 0) {
            doc.cues.erase(late, doc.cues.end());
            doc.notes << QStringLiteral("%1 cue(s) after the end of the video (%2) were left out.").arg(n).arg(Clock(videoMs));
        }
        // Every remaining cue starts before videoMs, so capping its end there keeps it at least 1
        // ms long.
        for (SubtitleCue& c : doc.cues)
            c.endMs = std::min(c.endMs, videoMs);
    }
    // latestEnd is the latest end so far; for [0, 2000] then [1500, 3000], 1500 is below 2000 and
    // the note is added once.
    qint64 latestEnd = 0;
    for (const SubtitleCue& c : doc.cues) {
        if (latestEnd > c.startMs) {
            doc.notes << QStringLiteral("Overlapping cues are shown together while they overlap.");
            break;
        }
        latestEnd = std::max(latestEnd, c.endMs);
    }
    if (doc.cues.empty())
        return {std::nullopt, QStringLiteral("%1 has no cue within the video's length.").arg(name)};
    return {std::move(doc), {}};
}

SubtitleRead ReadSubtitleFile(const QString& path, qint64 videoMs) {
    const QString name = QFileInfo(path).fileName();
    QFile f(path);
    // isFile refuses directories and other non-regular paths before open; this message names the
    // full path, the others the file name.
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly))
        return {std::nullopt, QStringLiteral("The subtitle file %1 cannot be read.").arg(path)};
    if (f.size() > kMaxSubtitleBytes)
        return {std::nullopt, QStringLiteral("%1 is too large to be a subtitle file.").arg(name)};
    return ParseSubtitles(f.readAll(), name, videoMs);
}
