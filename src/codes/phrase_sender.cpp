#include "phrase_sender.h"

#include "moni.h"

namespace {
constexpr int pasteToSendKeyMs = 100;
// Bringing a window to the front is asynchronous on some window systems.
constexpr int frontWaitMs = 500;
// How long the user may still hold a modifier (Shift, Alt, ...) from their own typing.
constexpr int modifierReleaseWaitMs = 1000;
constexpr int pollMs = 20;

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

    Mouse_And_Key input(desktop_);
    if (const platform::Status set = input.set_text(message); !set)
        return notSent(
            QStringLiteral("剪贴板无法写入 (%1)").arg(QString::fromStdString(set.error)));
    if (!input.set_window_foregGroun(chat) ||
        !waitUntil([&] { return chatInFront(chat); }, frontWaitMs))
        return notSent(QStringLiteral("聊天窗口无法切到前面"));
    if (!waitUntil([&] { return !desktop_.modifiersHeld(); }, modifierReleaseWaitMs))
        return notSent(QStringLiteral("请先松开 Shift、Ctrl、Alt 键"));
    // The user may have switched windows while we waited.
    if (!chatInFront(chat))
        return notSent(QStringLiteral("聊天窗口不在最前面"));
    if (!input.key_even_zuhe(platform::vk::V, platform::vk::Control))
        return notSent(QStringLiteral("无法模拟按键"));
    if (key == SendKey::None)
        return {};

    pause_(pasteToSendKeyMs);
    if (!chatInFront(chat))
        return QStringLiteral("已粘贴,没有发送: 聊天窗口不在最前面");
    const bool sent = key == SendKey::Enter
                          ? bool(input.key_even(platform::vk::Enter))
                          : bool(input.key_even_zuhe(platform::vk::Enter, platform::vk::Control));
    return sent ? QString() : QStringLiteral("已粘贴,没有发送: 无法模拟按键");
}

bool PhraseSender::waitUntil(const std::function<bool()> &condition, int limitMs)
{
    for (int waited = 0;; waited += pollMs) {
        if (condition())
            return true;
        if (waited >= limitMs)
            return false;
        pause_(pollMs);
    }
}

bool PhraseSender::chatInFront(platform::WindowHandle chat)
{
    return desktop_.foregroundWindow() == chat;
}
