#pragma once
// Pastes a message into a chat window and sends it. Keystrokes go only to that chat window:
// every step is checked, and when one fails nothing (more) is typed anywhere.

#include "codes/phrases/event_loop_pause.h"
#include "platform/desktop.h"

#include <QString>

enum class SendKey { None, Enter, CtrlEnter };

class PhraseSender {
public:
    // `pause` serves every wait of a send, the key holds included.
    PhraseSender(platform::Desktop &desktop, Pause pause);

    // Clipboard, chat window to the front, Ctrl+V, 0.1 s, then the send key. A failure
    // carries a short message for the user saying what went wrong and, where the desktop
    // refused a step, the desktop's reason.
    cn::Status send(platform::WindowHandle chat, const QString &message, SendKey key);

private:
    // Polls `condition` every few milliseconds for up to `limit`; true once it holds.
    bool waitUntil(const std::function<bool()> &condition, std::chrono::milliseconds limit);
    bool chatInFront(platform::WindowHandle chat);

    platform::Desktop &desktop_;
    Pause pause_;
};
