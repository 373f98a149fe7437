#include "codes/phrases/phrase_sender.h"

#include "codes/phrases/moni.h"

using namespace std::chrono_literals;

namespace {
// Lets the chat application take the pasted text in before the send key arrives, so the
// message never goes without it.
constexpr auto pasteToSendKey = 100ms;
// Bringing a window to the front completes asynchronously on some window systems.
constexpr auto frontWait = 500ms;
// How long the user may still hold a modifier (Shift, Alt, ...) from their own typing.
constexpr auto modifierReleaseWait = 1000ms;
constexpr auto poll = 20ms;

QString notSent(const QString &why)
{
    return QStringLiteral("没有发送: %1").arg(why);
}
} // namespace

PhraseSender::PhraseSender(platform::Desktop &desktop, Pause pause)
    : desktop_(desktop), pause_(std::move(pause))
{
}

QString PhraseSender::send(platform::WindowHandle chat, const QString &message, SendKey key)
{
    if (chat == platform::kNoWindow)
        return notSent(QStringLiteral("还没有找到聊天窗口"));
    if (!desktop_.windowExists(chat))
        return notSent(QStringLiteral("聊天窗口已经关闭"));

    Mouse_And_Key input(desktop_, pause_);
    try {
        input.set_text(message.toStdString());
    } catch (const InputError &e) {
        return notSent(QStringLiteral("剪贴板无法写入 (%1)").arg(QString::fromUtf8(e.what())));
    }
    try {
        input.set_window_foregGroun(chat);
    } catch (const InputError &) {
        return notSent(QStringLiteral("聊天窗口无法切到前面"));
    }
    if (!waitUntil([&] { return chatInFront(chat); }, frontWait))
        return notSent(QStringLiteral("聊天窗口无法切到前面"));
    if (!waitUntil([&] { return !desktop_.input().modifiersHeld(); }, modifierReleaseWait))
        return notSent(QStringLiteral("请先松开 Shift、Ctrl、Alt 键"));
    // The user may have switched windows while we waited.
    if (!chatInFront(chat))
        return notSent(QStringLiteral("聊天窗口不在最前面"));
    try {
        input.key_even_zuhe(platform::vk::V, platform::vk::Control);
    } catch (const InputError &) {
        return notSent(QStringLiteral("无法模拟按键"));
    }
    if (key == SendKey::None)
        return {};

    pause_(pasteToSendKey);
    if (!chatInFront(chat))
        return QStringLiteral("已粘贴,没有发送: 聊天窗口不在最前面");
    try {
        if (key == SendKey::Enter)
            input.key_even(platform::vk::Enter);
        else
            input.key_even_zuhe(platform::vk::Enter, platform::vk::Control);
    } catch (const InputError &) {
        return QStringLiteral("已粘贴,没有发送: 无法模拟按键");
    }
    return {};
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
