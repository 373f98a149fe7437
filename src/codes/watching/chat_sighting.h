#pragma once
// Whose conversation the chat window in front shows, as far as the foreground watcher has
// read it, and whether the contact shown in the notes table is that one. A phrase filled
// from the shown contact goes only into the conversation the contact was read from.

#include "platform/desktop.h"

#include <QMetaType>
#include <QString>
#include <cstdint>

enum class ChatNameState {
    Reading, // the name is being read, or is on its way to the notes table
    Named,   // a name was read
    Unread,  // no name could be read (a blank name strip, a group chat, a failed recognition)
};

struct ChatSighting {
    platform::WindowHandle window = platform::kNoWindow;
    // A new number whenever another chat window comes to the front or the one in front shows
    // another conversation (its name strip or title changed); never 0 for a real sighting.
    std::uint64_t number = 0;
    ChatNameState state = ChatNameState::Reading;

    // A number that no earlier sighting of this process had.
    static std::uint64_t nextNumber();
};
Q_DECLARE_METATYPE(ChatSighting)

enum class ContactFit { Fits, StillReading, NotRecognized };

// Whether the contact shown, read from the conversation `origin`, belongs to the one in `front`.
ContactFit contactFit(const ChatSighting &origin, const ChatSighting &front);
// Why a contact that does not fit cannot stand for the chat in front: "正在识别当前聊天对象"
// or "当前聊天对象未识别"; empty when it fits.
QString whyNotTheChatInFront(ContactFit fit);
