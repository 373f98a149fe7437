#include "codes/phrases/phrase_sender.h"

#include "codes/phrases/moni.h"

using namespace std::chrono_literals;

namespace {
// Lets the chat application take the pasted text in before the send key arrives, so the
// message never goes without it.
constexpr auto pasteToSendKey = 100ms;
// Bringing a window to the front is a request the window system (on X11 the window
// manager) carries out when it gets to it; a loaded desktop may take a second or more.
constexpr auto frontWait = 1500ms;
// How long the user may still hold a modifier (Shift, Alt, ...) from their own typing.
constexpr auto modifierReleaseWait = 1000ms;
constexpr auto poll = 20ms;

cn::Status refused(const QString &message)
{
    return cn::Status::failure({}).told(message.toStdString());
}

cn::Status notSent(const QString &why)
{
    return refused(QStringLiteral("没有发送: %1").arg(why));
}
} // namespace

PhraseSender::PhraseSender(platform::Desktop &desktop, Pause pause)
    : desktop_(desktop), pause_(std::move(pause))
{
}

cn::Status PhraseSender::send(platform::WindowHandle chat, const QString &message, SendKey key)
{
    if (chat == platform::kNoWindow)
        return notSent(QStringLiteral("还没有找到聊天窗口"));
    if (!desktop_.windowExists(chat))
        return notSent(QStringLiteral("聊天窗口已经关闭"));

    Mouse_And_Key input(desktop_, pause_);
    // What the user is told when the step under way is refused; the desktop's reason
    // comes with it for the printed line. The clipboard's reason (another program holding
    // it) helps the user too.
    QString failing = QStringLiteral("没有发送: 剪贴板无法写入");
    bool reasonForTheUser = true;
    try {
        input.set_text(message.toStdString());
        reasonForTheUser = false;
        failing = QStringLiteral("没有发送: 聊天窗口无法切到前面");
        input.set_window_foregGroun(chat);
        if (!waitUntil([&] { return chatInFront(chat); }, frontWait))
            return notSent(QStringLiteral("聊天窗口无法切到前面"));
        if (!waitUntil([&] { return !desktop_.input().modifiersHeld(); }, modifierReleaseWait))
            return notSent(QStringLiteral("请先松开 Shift、Ctrl、Alt 键"));
        // The user may have switched windows while we waited.
        if (!chatInFront(chat))
            return notSent(QStringLiteral("聊天窗口不在最前面"));
        failing = QStringLiteral("没有发送: 无法模拟按键");
        input.key_even_zuhe(platform::vk::V, platform::vk::Control);
        if (key == SendKey::None)
            return cn::Status::success();

        pause_(pasteToSendKey);
        if (!chatInFront(chat))
            return refused(QStringLiteral("已粘贴,没有发送: 聊天窗口不在最前面"));
        failing = QStringLiteral("已粘贴,没有发送: 无法模拟按键");
        if (key == SendKey::Enter)
            input.key_even(platform::vk::Enter);
        else
            input.key_even_zuhe(platform::vk::Enter, platform::vk::Control);
    } catch (const InputError &e) {
        if (reasonForTheUser)
            failing += QStringLiteral(" (%1)").arg(QString::fromStdString(e.status().error));
        return e.status().told(failing.toStdString());
    }
    return cn::Status::success();
}

bool PhraseSender::waitUntil(const std::function<bool()> &condition,
                             std::chrono::milliseconds limit)
{
    for (std::chrono::milliseconds waited{0};; waited += poll) {
        if (condition())
            return true;
        if (waited >= limit)
            return false;
        pause_(poll);
    }
}

bool PhraseSender::chatInFront(platform::WindowHandle chat)
{
    return desktop_.foregroundWindow() == chat;
}
