#pragma once
// Qt's own messages (warnings such as "QStandardPaths: XDG_RUNTIME_DIR not set, ...") go to
// the diagnostic log, never to the user's terminal. Messages that come before the log is
// open are kept (the first 64) and written when it opens; a fatal message is logged and then
// handed to Qt's default handler, which ends the program.
//
// Thread contract: install once, at the start of main, before any Qt object exists; the
// handler may then run on any thread.
#include <QString>
#include <QtGlobal>

void InstallQtMessageLog();

// Writes the messages kept while the log was closed; called once the log is open.
void FlushEarlyQtMessages();

// The log line for one message: "Qt warning: <text>".
QString QtMessageLogLine(QtMsgType type, const QString& message);
