/*
 * Maps language tags and names to two-letter codes through one fixed table, and finds subtitle
 * files beside a video. LanguageCode accepts a two- or three-letter code or an English name. The
 * subtitle helpers read a language from the part of a file name after the video's base name.
 */
#include "engine/TrackLanguage.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <array>

namespace {

struct Language {
    const char* code;  // ISO 639-1
    const char* t;     // ISO 639-2/T
    // Empty when the bibliographic code equals the terminology one.
    const char* b;     // ISO 639-2/B where it differs
    const char* name;
};

// KnownLanguageCodes returns the codes in this order.
constexpr std::array kLanguages = {
    Language{"ar", "ara", "", "Arabic"},     Language{"bg", "bul", "", "Bulgarian"},
    Language{"ca", "cat", "", "Catalan"},    Language{"cs", "ces", "cze", "Czech"},
    Language{"da", "dan", "", "Danish"},     Language{"de", "deu", "ger", "German"},
    Language{"el", "ell", "gre", "Greek"},   Language{"en", "eng", "", "English"},
    Language{"es", "spa", "", "Spanish"},    Language{"et", "est", "", "Estonian"},
    Language{"eu", "eus", "baq", "Basque"},  Language{"fa", "fas", "per", "Persian"},
    Language{"fi", "fin", "", "Finnish"},    Language{"fr", "fra", "fre", "French"},
    Language{"ga", "gle", "", "Irish"},      Language{"he", "heb", "", "Hebrew"},
    Language{"hi", "hin", "", "Hindi"},      Language{"hr", "hrv", "", "Croatian"},
    Language{"hu", "hun", "", "Hungarian"},  Language{"id", "ind", "", "Indonesian"},
    Language{"is", "isl", "ice", "Icelandic"}, Language{"it", "ita", "", "Italian"},
    Language{"ja", "jpn", "", "Japanese"},   Language{"ko", "kor", "", "Korean"},
    Language{"lt", "lit", "", "Lithuanian"}, Language{"lv", "lav", "", "Latvian"},
    Language{"ms", "msa", "may", "Malay"},   Language{"nl", "nld", "dut", "Dutch"},
    Language{"no", "nor", "", "Norwegian"},  Language{"pl", "pol", "", "Polish"},
    Language{"pt", "por", "", "Portuguese"}, Language{"ro", "ron", "rum", "Romanian"},
    Language{"ru", "rus", "", "Russian"},    Language{"sk", "slk", "slo", "Slovak"},
    Language{"sl", "slv", "", "Slovenian"},  Language{"sr", "srp", "", "Serbian"},
    Language{"sv", "swe", "", "Swedish"},    Language{"th", "tha", "", "Thai"},
    Language{"tr", "tur", "", "Turkish"},    Language{"uk", "ukr", "", "Ukrainian"},
    Language{"vi", "vie", "", "Vietnamese"}, Language{"zh", "zho", "chi", "Chinese"},
};

} // namespace

QString LanguageCode(const QString& tagOrName) {
    // Case and surrounding spaces are ignored: " ENG " becomes "eng", then "en".
    const QString t = tagOrName.trimmed().toLower();
    if (t.isEmpty())
        return {};
    // "pt-BR", "en_US": the language part.
    const QString base = t.section(QRegularExpression(QStringLiteral("[-_]")), 0, 0);
    for (const Language& l : kLanguages)
        if (base == QLatin1String(l.code) || base == QLatin1String(l.t) || (*l.b && base == QLatin1String(l.b)) ||
            t == QString::fromLatin1(l.name).toLower())
            return QString::fromLatin1(l.code);
    return {};
}

// Exact, case-sensitive match on the two-letter code.
QString LanguageName(const QString& code) {
    for (const Language& l : kLanguages)
        if (code == QLatin1String(l.code))
            return QString::fromLatin1(l.name);
    return code;
}

QStringList KnownLanguageCodes() {
    QStringList codes;
    for (const Language& l : kLanguages)
        codes << QString::fromLatin1(l.code);
    return codes;
}

QString LanguageFromSubtitleName(const QString& subtitleFile) {
    // "movie.de.srt": the last part before the extension, when it names a language.
    const QString base = QFileInfo(subtitleFile).completeBaseName();
    // completeBaseName drops only the extension, so "movie.de.srt" leaves "movie.de" with tag
    // "de"; "movie.srt" has no dot and gives empty.
    const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return {};
    const QString tag = base.mid(dot + 1);
    // Only two or three letters count, so "movie.German.srt" gives empty even though LanguageCode
    // knows the name.
    return tag.size() >= 2 && tag.size() <= 3 ? LanguageCode(tag) : QString();
}

QStringList SubtitleFilesBeside(const QString& videoPath) {
    const QFileInfo video(videoPath);
    const QString base = video.completeBaseName();
    QStringList found;
    const QDir dir = video.absoluteDir();
    // Readable files only, already ordered by name.
    for (const QFileInfo& f : dir.entryInfoList(QDir::Files | QDir::Readable, QDir::Name)) {
        const QString suffix = f.suffix().toLower();
        if (suffix != QLatin1String("srt") && suffix != QLatin1String("ass") && suffix != QLatin1String("ssa") &&
            suffix != QLatin1String("vtt"))
            continue;
        const QString name = f.completeBaseName();
        // Either the base alone, or the base, a dot and exactly one more part;
        // "movie.de.forced.srt" is left out.
        if (name == base || (name.startsWith(base + QLatin1Char('.')) && !name.mid(base.size() + 1).contains(QLatin1Char('.'))))
            found << f.absoluteFilePath();
    }
    // The sort is stable, so name order is kept, and a file without a tag sorts before any tagged
    // one.
    std::stable_sort(found.begin(), found.end(), [&](const QString& a, const QString& b) {
        return (QFileInfo(a).completeBaseName() == base) > (QFileInfo(b).completeBaseName() == base);
    });
    return found;
}
