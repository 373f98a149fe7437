#pragma once
// Marks the notes table when the contact it shows is not the one of the chat in front (the
// user switched chats and the new name is still being read, or could not be read): the
// table greys and a line above it says whose notes these are.

#include "codes/common/status_line.h"
#include "codes/watching/chat_sighting.h"

#include <QPointer>
#include <QString>

class QBoxLayout;
class QTableWidget;

class ContactBelonging {
public:
    // The line goes first into `layout`, above `table`.
    ContactBelonging(QBoxLayout *layout, QTableWidget *table);

    // `name` is now shown, read from the conversation `origin` (none: not read from a chat).
    void contactShown(const QString &name, const ChatSighting &origin);
    // What the watcher now knows of the chat in front.
    void chatInFront(const ChatSighting &front);

    const ChatSighting &origin() const { return origin_; }
    // The line shown, empty while the contact belongs to the chat in front.
    QString text() const { return line_.text(); }

private:
    void refresh();

    StatusLine line_;
    QPointer<QTableWidget> table_;
    bool contactShown_ = false;
    bool greyed_ = false;
    QString name_;
    ChatSighting origin_;
    ChatSighting front_;
};
