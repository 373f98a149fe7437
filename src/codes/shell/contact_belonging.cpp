#include "codes/shell/contact_belonging.h"

#include <QBoxLayout>
#include <QTableWidget>

namespace {
// Greyed, and still editable: the notes are this contact's whichever chat is in front.
const QString kGreyedTable =
    QStringLiteral("QTableWidget { color: #8a939c; background: #eef0f2; }");
} // namespace

ContactBelonging::ContactBelonging(QBoxLayout *layout, QTableWidget *table)
    : line_(layout, QStringLiteral("contactNotInFront")), table_(table)
{
}

void ContactBelonging::contactShown(const QString &name, const ChatSighting &origin)
{
    contactShown_ = true;
    name_ = name;
    origin_ = origin;
    refresh();
}

void ContactBelonging::chatInFront(const ChatSighting &front)
{
    front_ = front;
    refresh();
}

void ContactBelonging::refresh()
{
    const ContactFit fit = contactFit(origin_, front_);
    // Before any chat window or any contact there is nothing the table could be taken for.
    const bool belongs =
        !contactShown_ || front_.window == platform::kNoWindow || fit == ContactFit::Fits;
    QString text;
    if (!belongs) {
        const QString whose =
            name_.isEmpty() ? QStringLiteral("显示的资料不属于当前聊天对象")
            : fit == ContactFit::StillReading
                ? QStringLiteral("显示的仍是 %1 的资料").arg(name_)
                : QStringLiteral("显示的是 %1 的资料，不是当前聊天对象").arg(name_);
        text = whyNotTheChatInFront(fit) + QLatin1Char('\n') + whose;
    }
    line_.show(text);
    // Only on a change: setting a style sheet polishes the table and its cell editor anew.
    if (table_ && greyed_ == belongs) {
        greyed_ = !belongs;
        table_->setStyleSheet(greyed_ ? kGreyedTable : QString());
    }
}
