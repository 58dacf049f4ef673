/*
 * Test double for MessageSink that appends every ShowMessage call to messages in order, so a test
 * can compare the whole list with the defaulted equality.
 */
#pragma once
#include "media/MessageSink.h"

#include <QList>
#include <QString>

// Keeps every message the code under test shows.
struct RecordingSink : MessageSink {
    struct Message {
        QString text, caption;
        MessageIcon icon;
        bool operator==(const Message&) const = default;
    };
    QList<Message> messages;
    void ShowMessage(const QString& text, const QString& caption, MessageIcon icon) override {
        messages.append({text, caption, icon});
    }
};
