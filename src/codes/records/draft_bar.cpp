#include "codes/records/draft_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

DraftBar::DraftBar(QWidget *parent)
    : QWidget(parent), text(new QLabel(this)), saveAll(new QPushButton(this))
{
    setObjectName(QStringLiteral("draftBar"));
    saveAll->setObjectName(QStringLiteral("bt_saveDrafts"));
    saveAll->setText(QStringLiteral("保存全部草稿"));
    text->setWordWrap(true);
    // Its own colours, so that it stands out whatever style sheet the user keeps.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#draftBar { background: #fff4ce; }"
                                 "QWidget#draftBar QLabel { color: #5c4400; }"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 2, 2, 2);
    layout->addWidget(text, 1);
    layout->addWidget(saveAll);
    hide();
}

void DraftBar::showDrafts(const QStringList &names)
{
    text->setText(QStringLiteral("%1 位联系人有未保存的草稿").arg(names.size()));
    setToolTip(names.join(QStringLiteral("、")));
    setVisible(!names.isEmpty());
}
