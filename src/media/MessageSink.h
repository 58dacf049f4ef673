#pragma once
// Where the file list and the probing send the messages meant for the user. The main
// window shows them as message boxes, a command-line front end prints them, tests record
// them.
#include <QString>

enum class MessageIcon { None, Information, Warning, Error, Question };

// Captions of the message boxes.
namespace MessageCaption {
// The program's default caption, used when a message names no caption of its own.
inline QString Application() { return QStringLiteral("Trovik DVD Creator Pro"); }
inline QString Message() { return QStringLiteral("Message"); }
inline QString Warning() { return QStringLiteral("Warning"); }
inline QString Error() { return QStringLiteral("Error"); }
inline QString Information() { return QStringLiteral("Information"); }
} // namespace MessageCaption

class MessageSink {
public:
    virtual ~MessageSink() = default;
    // A message with an OK button; returns when the user has seen it.
    virtual void ShowMessage(const QString& text, const QString& caption, MessageIcon icon) = 0;
};
