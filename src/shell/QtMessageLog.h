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

#include <functional>

void InstallQtMessageLog();

// Writes the messages kept while the log was closed; called once the log is open.
void FlushEarlyQtMessages();

// The log line for one message: "Qt warning: <text>".
QString QtMessageLogLine(QtMsgType type, const QString& message);

// The window system's connection broke (the display went away): Qt says so in a message and
// then ends the process with exit(), which would run the static destructors while the job's
// threads still work. `handler` runs instead, on the thread that noticed (Qt's main thread),
// and the process then ends with _exit(1) without any static destructor. The handler may
// only handle posted calls, never run an event loop (that would notice the broken connection
// again: a second notice ends the process at once). Empty: none (the message is logged and
// Qt ends the process its way).
void SetDisplayLostHandler(std::function<void()> handler);

// True for Qt's message that the connection to the display broke.
bool IsDisplayLostMessage(const QString& message);
