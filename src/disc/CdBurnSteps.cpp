/*
 * Turns a CD number n of a count into file names, image names, prompt and status texts, a
 * progress-bar position and the end message. Each function works only from its arguments, so the
 * burn job may call them in any order. A count of 1 (or less) selects the texts without a number
 * throughout.
 */
#include "disc/CdBurnSteps.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace cdburn {
namespace {

// Matches a trailing "_<digits>.mpg" in any letter case and captures the digits and the extension,
// so a name can be renumbered while its extension keeps its case; it is built once, on first use.
const QRegularExpression& NumberedPart() {
    static const QRegularExpression part(QStringLiteral("_(\\d+)(\\.[Mm][Pp][Gg])$"));
    return part;
}

// A count of 1 or less picks the plain text; otherwise %1 in the several form becomes n.
QString Numbered(int count, const char* single, const char* several, int n) {
    return count <= 1 ? QString::fromLatin1(single) : QString::fromLatin1(several).arg(n);
}

} // namespace

QString CdFileName(const QString& firstFile, int n, int count, bool appendMpg) {
    QString name = firstFile;
    if (appendMpg && !name.endsWith(QLatin1String(".mpg"), Qt::CaseInsensitive))
        name += QStringLiteral(".mpg");
    if (count <= 1)
        return name;
    // An already numbered name has its whole number replaced: "clip_1.mpg" with n 12 becomes
    // "clip_12.mpg".
    const QRegularExpressionMatch m = NumberedPart().match(name);
    if (m.hasMatch())
        return name.left(m.capturedStart(1)) + QString::number(n) + m.captured(2);
    // Otherwise a single character five places from the end is overwritten. It can hold only one
    // digit, so an n outside 0..9 leaves the name as it is.
    if (name.size() >= 5 && n >= 0 && n <= 9)
        name[name.size() - 5] = QChar(u'0' + n);
    return name;
}

QString CdPartName(const QString& wholeFile, int n) {
    QString base = wholeFile;
    // The .mpg is dropped in any case and added back in lower case: "/v/Movie.MPG" with n 2 gives
    // "/v/Movie_2.mpg". Any other extension stays in front of the suffix.
    if (base.endsWith(QLatin1String(".mpg"), Qt::CaseInsensitive))
        base.chop(4);
    return base + QStringLiteral("_%1.mpg").arg(n);
}

bool IsCdPartName(const QString& file) { return NumberedPart().match(file).hasMatch(); }

QString CdImageBaseName(const QString& input, int n, int count) {
    QString base = QFileInfo(input).completeBaseName();
    // completeBaseName drops only the last extension: "/v/clip.part.mpg" gives "clip.part". A name
    // like ".mpg" yields an empty base, and ".x.mpg" yields one starting with a dot; both fall
    // back.
    if (base.isEmpty() || base.startsWith(QLatin1Char('.')))
        base = QStringLiteral("VideoCD");
    return count > 1 ? base + QStringLiteral("_%1").arg(n) : base;
}

QString InsertEmptyCdPrompt(int n, int count) {
    return Numbered(count, "Please insert an empty CD to burn.", "Please insert empty CD #%1 to burn.", n);
}

QString InsertBlankCdPrompt(int n, int count) {
    return Numbered(count, "Please insert a blank CD and press OK!", "Please insert blank CD #%1 and press OK!", n);
}

QString NotBlankCdPrompt(int n, int count) {
    return Numbered(count,
                    "The CD inserted is not blank. Please insert a blank CD or erase a rewritable one and select "
                    "'OK' to continue burning. Or choose 'Cancel' to stop the CD burning process.",
                    "The CD inserted is not blank. Please insert a blank CD #%1 or erase a rewritable one and "
                    "select 'OK' to continue burning. Or choose 'Cancel' to stop the CD burning process.",
                    n);
}

QString AnalyzingStatus(int n, int count) { return Numbered(count, "Analyzing file...", "Analyzing file #%1...", n); }
QString BurningStatus(int n, int count) { return Numbered(count, "Burning CD...", "Burning CD #%1...", n); }
QString FinalizingStatus(int n, int count) { return Numbered(count, "Finalizing CD...", "Finalizing CD #%1...", n); }

// Example: count 2, n 2, Write at 50 % gives share 50 and start 50, then 50 + 10 + 17.5 = 77.5.
// Done gives 100, the end of CD 2's band.
double CdBandValue(int n, int count, CdPhase phase, double percent) {
    // A count below 1 is treated as 1, so the share never divides by zero.
    const double share = 100.0 / std::max(1, count);
    const double start = (n - 1) * share;
    // Out-of-range percentages are clamped, so a phase never spills into the next band.
    percent = std::clamp(percent, 0.0, 100.0);
    switch (phase) {
    case CdPhase::Scan: return start + 0.2 * share * percent / 100.0;
    case CdPhase::Write: return start + 0.2 * share + 0.7 * share * percent / 100.0;
    case CdPhase::Finalize: return start + 0.9 * share;
    case CdPhase::Done: break;
    }
    return n * share;
}

QString CompletedStatus(const QString& prefix, double value) {
    // The value is shown with two decimals: prefix "Burning CD #2..." and 77.5 give "Burning CD
    // #2... Completed: 77.50%".
    return QStringLiteral("%1 Completed: %2%").arg(prefix).arg(value, 0, 'f', 2);
}

QString CdFinishMessage(int count, const QStringList& failures, const QStringList& imageFiles) {
    QString text;
    if (failures.isEmpty())
        text = count <= 1 ? QStringLiteral("CD created successfully!") : QStringLiteral("CDs created successfully!");
    else
        text = count <= 1 ? QStringLiteral("CD has been burnt with errors!")
                          : QStringLiteral("CDs have been burnt with errors!");
    if (!failures.isEmpty())
        text += QStringLiteral("\n\n") + failures.join(QLatin1Char('\n'));
    if (!imageFiles.isEmpty()) {
        text += QStringLiteral("\n\nDisc image files:\n");
        for (const QString& f : imageFiles)
            text += QLatin1Char('"') + f + QStringLiteral("\"\n");
        // Drops the newline after the last quoted image file, so the message ends on its name.
        text.chop(1);
    }
    return text;
}

} // namespace cdburn
