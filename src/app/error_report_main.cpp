// trovik-error-report: shows an error report after a crash and offers to keep or send it.
// Started by the crash reporter as: trovik-error-report <program> [<log>] <report>
#include "platform/ChildProcess.h"
#include "shell/CrashReportFile.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QUrl>
#include <QVBoxLayout>

#include <cstdio>
#include <cstdlib>

namespace {

// Title of the report dialog.
const QString kCaption = QStringLiteral("Trovik DVD Creator Pro");

// True when any of the three variables is set and non-empty, for example
// QT_QPA_PLATFORM=offscreen; it does not try to open a display.
bool HaveDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return true;
    }
    return false;
}

// The text fallback when there is no display; the log line appears only when a log path was given.
void PrintPaths(const SenderArguments& args) {
    std::fprintf(stderr, "%s stopped unexpectedly.\nError report: %s\n", qPrintable(args.program),
                 qPrintable(args.reportPath));
    if (!args.logPath.isEmpty())
        std::fprintf(stderr, "Diagnostic log: %s\n", qPrintable(args.logPath));
}

// Copies the report where the user chooses, under a temporary name until complete.
void SaveCopy(QWidget* parent, const SenderArguments& args) {
    const QString target = QFileDialog::getSaveFileName(
        parent, QStringLiteral("Save a copy of the error report"), QFileInfo(args.reportPath).fileName());
    // An empty name means the file dialog was cancelled, so nothing is written.
    if (target.isEmpty())
        return;
    QFile source(args.reportPath);
    // QSaveFile writes to a temporary file that commit moves onto the target, so a failed read or
    // write leaves an existing target untouched; the chain stops at the first failure and shows
    // one warning.
    QSaveFile out(target);
    if (!source.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly) ||
        out.write(source.readAll()) < 0 || !out.commit())
        QMessageBox::warning(parent, QStringLiteral("Error"),
                             QStringLiteral("The error report could not be saved to %1.").arg(target));
}

} // namespace

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const auto args = ParseSenderArguments(arguments);
    // An empty result means the arguments did not fit PROGRAM [LOG] REPORT; status 2.
    if (!args) {
        std::fprintf(stderr, "Usage: trovik-error-report PROGRAM [LOG] REPORT\n");
        return 2;
    }
    // Without a display the paths go to stderr and the program ends with 0, with no dialog.
    if (!HaveDisplay()) {
        PrintPaths(*args);
        return 0;
    }

    QApplication app(argc, argv);
    QDialog dialog;
    dialog.setWindowTitle(kCaption);
    auto* layout = new QVBoxLayout(&dialog);
    QString error;
    // On failure error gets the reason; an empty result, from an unreadable or an empty file,
    // makes the text box show that reason instead of the report.
    const QString report = ReadReportText(args->reportPath, &error);
    auto* summary = new QLabel(CrashSummary(args->program, report));
    summary->setWordWrap(true);
    layout->addWidget(summary);
    auto* text = new QPlainTextEdit(
        report.isEmpty()
            ? QStringLiteral("The error report %1 cannot be read: %2").arg(args->reportPath, error)
            : report);
    text->setReadOnly(true);
    // No wrapping and a fixed font keep the report's columns lined up.
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    text->setMinimumSize(640, 360);
    layout->addWidget(text);

    auto* buttons = new QDialogButtonBox;
    QPushButton* save = buttons->addButton(QStringLiteral("Save a copy…"), QDialogButtonBox::ActionRole);
    QPushButton* folder = buttons->addButton(QStringLiteral("Open Folder"), QDialogButtonBox::ActionRole);
    QPushButton* mail = buttons->addButton(QStringLiteral("Send by e-mail"), QDialogButtonBox::ActionRole);
    buttons->addButton(QDialogButtonBox::Close);
    layout->addWidget(buttons);
    // Only the Close button emits rejected; the three action buttons leave the dialog open.
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // The lambdas capture args and dialog by reference; both live in main until exec returns.
    QObject::connect(save, &QPushButton::clicked, &dialog, [&] { SaveCopy(&dialog, *args); });
    QObject::connect(folder, &QPushButton::clicked, &dialog, [&] {
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(args->reportPath).absolutePath()));
    });
    QObject::connect(mail, &QPushButton::clicked, &dialog, [&] {
        // Starts xdg-email with the arguments ReportEmailArguments builds, in the local 8-bit
        // encoding, without waiting for it; when StartDetached reports failure the warning gives
        // the report and log paths.
        std::vector<std::string> argv{"xdg-email"};
        for (const QString& a : ReportEmailArguments(*args))
            argv.push_back(a.toLocal8Bit().toStdString());
        if (!platform::StartDetached(argv))
            QMessageBox::warning(
                &dialog, QStringLiteral("Error"),
                QStringLiteral("No e-mail program could be started. The report is %1%2.")
                    .arg(args->reportPath,
                         args->logPath.isEmpty()
                             ? QString()
                             : QStringLiteral(", the diagnostic log %1").arg(args->logPath)));
    });
    // Blocks until Close or the window is closed; the status is 0 whatever buttons were used.
    dialog.exec();
    return 0;
}
