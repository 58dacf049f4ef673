#pragma once
// The report sender's side of an error report: its arguments, the report's text and what
// it tells the user. Qt Core only.
#include <QString>
#include <QStringList>

#include <optional>

// The sender's arguments: the program's name, then the paths of the files to send, the
// report always last ("<program> [<log>] <report>").
struct SenderArguments {
    QString program;
    QString logPath; // empty when the program had no log open
    QString reportPath;
};
std::optional<SenderArguments> ParseSenderArguments(const QStringList& arguments);

// The text of a UTF-16LE report (with or without its byte-order mark). Empty with `error`
// set when the file cannot be read.
QString ReadReportText(const QString& path, QString* error = nullptr);

// What happened, in plain words, from the report's first lines.
QString CrashSummary(const QString& program, const QString& reportText);

// The arguments of xdg-email for a message with both files attached.
QStringList ReportEmailArguments(const SenderArguments& args);
