/*
 * Supports the report sender, the program started after a crash. It checks its command-line
 * arguments, reads the UTF-16LE report the crash handler wrote, turns the report's first lines
 * into a plain-language message for the user, and builds the argument list for xdg-email. Each
 * function stands alone and holds no state; only the two regular expressions and the wording table
 * are kept between calls, as function statics.
 */
#include "shell/CrashReportFile.h"

#include <QFile>
#include <QRegularExpression>

namespace {

// Removes exactly one pair of surrounding double quotes, so "\"a b\"" becomes "a b". A lone quote
// character is left as it is because the size must be at least 2.
QString Unquoted(QString text) {
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        text = text.mid(1, text.size() - 2);
    return text;
}

} // namespace

// Accepts two or three arguments: the program comes first, the report comes last, and the log path
// is the middle one only when three are given. Any other count, or an empty program or report
// after unquoting, gives nullopt.
std::optional<SenderArguments> ParseSenderArguments(const QStringList& arguments) {
    if (arguments.size() < 2 || arguments.size() > 3)
        return std::nullopt;
    SenderArguments a;
    a.program = Unquoted(arguments.first());
    a.reportPath = Unquoted(arguments.last());
    if (arguments.size() == 3)
        a.logPath = Unquoted(arguments.at(1));
    if (a.program.isEmpty() || a.reportPath.isEmpty())
        return std::nullopt;
    return a;
}

QString ReadReportText(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return {};
    }
    QByteArray bytes = file.readAll();
    // Only the little-endian byte-order mark is stripped. Bytes without it are still read as
    // little-endian.
    if (bytes.startsWith("\xFF\xFE"))
        bytes.remove(0, 2);
    // The decoded length is half the byte count, so a trailing odd byte is dropped.
    QString text(bytes.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(char16_t(uchar(bytes[2 * i]) | (uchar(bytes[2 * i + 1]) << 8)));
    return text;
}

QString CrashSummary(const QString& program, const QString& reportText) {
    static const QRegularExpression first(
        QStringLiteral("^.* caused (.*) \\(0x[0-9a-f]{8}\\) \\r?\\n(?:(?!in module )([^\\r\\n]*)\\r?\\n)?"));
    static const QRegularExpression module(QStringLiteral("\\nin module (.*) at [0-9a-f]+:[0-9a-f]+\\."));
    struct Plain {
        const char* description;
        const char* words;
    };
    static const Plain kPlain[] = {
        {"an Access Violation", "it tried to use memory that it may not use"},
        {"an In Page Error", "a file it was reading from disappeared or could not be read"},
        {"a Stack Overflow", "it ran out of stack space"},
        {"an Integer Divide by Zero", "it divided a number by zero"},
        {"an Illegal Instruction", "it ran an instruction this processor does not know"},
        {"a Microsoft C++ Exception", "an error occurred that it did not handle"},
    };
    // An empty program name falls back to a fixed product name.
    const QString name = program.isEmpty() ? QStringLiteral("Trovik DVD Creator Pro") : program;
    QString what = QStringLiteral("%1 stopped unexpectedly.").arg(name);
    const auto f = first.match(reportText);
    if (f.hasMatch()) {
        // A description with no entry in the table is kept as it is. For example, "a Foo" gives
        // "because of a Foo.", while "a Stack Overflow" gives "because it ran out of stack
        // space.".
        QString cause = QStringLiteral("of %1").arg(f.captured(1));
        for (const Plain& p : kPlain)
            if (f.captured(1) == QLatin1String(p.description))
                cause = QString::fromLatin1(p.words);
        const QString detail =
            f.captured(2).isEmpty() ? QString() : QStringLiteral(" (%1)").arg(f.captured(2));
        // This pattern searches the whole text, not just the lines after the first match. A module
        // reported as "Unknown" adds no sentence.
        const auto m = module.match(reportText);
        const QString where = m.hasMatch() && m.captured(1) != QLatin1String("Unknown")
                                  ? QStringLiteral(" The error occurred in %1.").arg(m.captured(1))
                                  : QString();
        what = QStringLiteral("%1 stopped unexpectedly because %2%3.%4").arg(name, cause, detail, where);
    }
    return what +
           QStringLiteral(
               "\n\nAn error report was written. It describes the error, this computer and the state of the "
               "program; it holds no video. Please send it with the diagnostic log so that the cause can be "
               "found. Any files the program was writing were left incomplete.");
}

QStringList ReportEmailArguments(const SenderArguments& args) {
    QStringList out{QStringLiteral("--utf8"), QStringLiteral("--subject"),
                    QStringLiteral("Trovik DVD Creator Pro error report (%1)").arg(args.program)};
    if (!args.logPath.isEmpty())
        out << QStringLiteral("--attach") << args.logPath;
    // The log, when there is one, is attached before the report. Example: "--utf8 --subject
    // <subject> --attach <log> --attach <report>".
    out << QStringLiteral("--attach") << args.reportPath;
    return out;
}
