#include "cli/DryRunCommand.h"
#include "cli/CommandLine.h"

#include "cli/CliArguments.h"
#include "engine/ConvertFileTask.h"
#include "engine/EncoderArguments.h"
#include "engine/EncoderLocation.h"
#include "formats/FormatTables.h"
#include "formats/OutputFormats.h"
#include "shell/Log.h"
#include "ui/MainWindowModel.h"
#include "workflow/ConvertPlanning.h"
#include "workflow/DiscFit.h"

#include <QRegularExpression>

namespace {

void Print(std::FILE* f, const QString& text) { CliPrint(f, text); }

// One argument as a POSIX shell reads it back (for copying the line to a terminal).
QString ShellWord(const QString& word) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_@%+=:,./-]+$"));
    if (plain.match(word).hasMatch())
        return word;
    return QLatin1Char('\'') + QString(word).replace(QLatin1Char('\''), QStringLiteral("'\\''")) + QLatin1Char('\'');
}

// Where a disc run's intermediate files go: a private folder made when the run starts.
constexpr char kWorkFolder[] = "<work folder>";

} // namespace

int RunDryRun(CTrovikVideoConverter1Dlg& model, std::FILE* out, std::FILE* err) {
    WriteLog(L"Command line: convert --dry-run");
    const int format = model.OutputFormatIndex();
    const InputFileList& files = model.Files();
    const DiscFit fit = PlanDiscFit(DiscFitRequestFor(format, files, model.Formats(), model.Settings()));
    const QString formatName = QString::fromWCharArray(model.GetCurrentOutputFormat()->GetOutputFormat());

    Print(out, QStringLiteral("Dry run: nothing is converted or written.\n"));
    Print(out, QStringLiteral("Format: %1, quality step %2\n").arg(formatName).arg(model.Settings().QualityStep()));
    Print(out, QStringLiteral("Files:\n"));
    for (int i = 0; i < files.Count(); ++i)
        Print(out, QStringLiteral("  %1. %2 (%3)\n")
                       .arg(i + 1)
                       .arg(files.Paths()[i], PlayingTimeText(qint64(files.Records()[i].duration) * 1000)));
    Print(out, QStringLiteral("Total: %1\n").arg(fit.text));
    if (!fit.warning.isEmpty())
        Print(err, QStringLiteral("trovik-cli: warning: %1\n").arg(QString(fit.warning).replace(QLatin1Char('\n'), QLatin1Char(' '))));
    if (files.Count() == 0) {
        Print(err, QStringLiteral("trovik-cli: no input file could be added: nothing to convert\n"));
        return kExitFailed;
    }
    if (!fit.fits) {
        Print(err, QStringLiteral("trovik-cli: this run cannot be made: %1\n").arg(fit.text));
        return kExitFailed;
    }

    // The encoder's parameters as the Convert command sets them when it starts.
    model.Formats().SetVideoQuality(model.Settings().QualityStep());
    EncodingParameters parameters = model.GetCurrentOutputFormat()->GetEncodingParameters();
    if (format == kFormatDVD)
        ApplyDvdFit(parameters, fit);
    QList<int> converted;
    if (format == kFormatVCD || format == kFormatSVCD)
        converted << (files.Count() > 1 ? files.Selection() : 0);
    else
        for (int i = 0; i < files.Count(); ++i)
            converted << i;
    if (format == kFormatVCD || format == kFormatSVCD)
        Print(out, QStringLiteral("CDs: %1\n").arg(fit.cdCount));

    const QString folder = IsDiscFormat(format) ? QString::fromLatin1(kWorkFolder) : model.OutputFolder();
    Print(out, QStringLiteral("Encoder command lines:\n"));
    QStringList planned;
    for (int i : converted) {
        const QString input = files.Paths()[i];
        QString output = PlanOutputPath(folder, input, format, i);
        if (!IsDiscFormat(format))
            output = MakeUniqueOutputPath(output, planned);
        planned << output;
        // A two-pass DVD: the pass that writes the log, then the one that encodes by it.
        for (int pass : EncoderPassNumbers(parameters)) {
            QString line = ShellWord(GetEncoderPath());
            const EncoderPass encoderPass{pass, output + QStringLiteral(".pass")};
            for (const QString& argument :
                 EncoderArgumentVector(EncoderOptions(parameters, input, output, QString(), encoderPass)))
                line += QLatin1Char(' ') + ShellWord(argument);
            Print(out, line + QLatin1Char('\n'));
        }
    }
    if (format == kFormatDVD)
        Print(out, QStringLiteral("Then: the DVD-Video is authored with a title menu and burned (or written as "
                                  "a disc image).\n"));
    else if (IsDiscFormat(format))
        Print(out, QStringLiteral("Then: the file is burned to %1.\n").arg(fit.cdCount == 1 ? QStringLiteral("one CD") : QStringLiteral("%1 CDs").arg(fit.cdCount)));
    return kExitOk;
}
