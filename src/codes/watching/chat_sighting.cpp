#include "codes/watching/chat_sighting.h"

#include <atomic>

std::uint64_t ChatSighting::nextNumber()
{
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

ContactFit contactFit(const ChatSighting &origin, const ChatSighting &front)
{
    if (origin.window != platform::kNoWindow && origin.window == front.window &&
        origin.number == front.number && front.state == ChatNameState::Named)
        return ContactFit::Fits;
    return front.state == ChatNameState::Unread ? ContactFit::NotRecognized
                                                : ContactFit::StillReading;
}

QString whyNotTheChatInFront(ContactFit fit)
{
    switch (fit) {
    case ContactFit::Fits:
        break;
    case ContactFit::StillReading:
        return QStringLiteral("正在识别当前聊天对象");
    case ContactFit::NotRecognized:
        return QStringLiteral("当前聊天对象未识别");
    }
    return {};
}
