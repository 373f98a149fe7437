#include "codes/phrases/code_ui_kjy.h"

#include "codes/common/console.h"
#include "codes/phrases/placeholders.h"
#include "codes/watching/docking.h"
#include "codes/watching/qjbl.h"
#include "status/status_qt.h"
#include "ui_kjy.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHeaderView>
#include <QIcon>
#include <QMainWindow>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTimer>
#include <algorithm>

namespace {

// Sizes every phrase row for at least one line of Chinese, which most fonts draw taller than
// Latin: a row of either script is as tall as the other.
class PhraseRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QSize own = QStyledItemDelegate::sizeHint(option, index);
        QStyleOptionViewItem sample = option;
        initStyleOption(&sample, index);
        sample.text = QStringLiteral("汉字");
        const QWidget *view = option.widget;
        QStyle *style = view ? view->style() : QApplication::style();
        const QSize line = style->sizeFromContents(QStyle::CT_ItemViewItem, &sample, QSize(), view);
        return {own.width(), std::max(own.height(), line.height())};
    }
};

// Gives a send button its whole cell: the default would take the item's padding off it,
// and a button given less height than it needs overflows its row.
class SendButtonCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &) const override
    {
        editor->setGeometry(option.rect);
    }
};

} // namespace

Init_ui_kjy::Init_ui_kjy(std::unique_ptr<QFrame> window_, std::unique_ptr<Ui_Form> ui_,
                         QMainWindow *main_Window_, PhraseWindowServices services)
    : window(std::move(window_)), ui(std::move(ui_)), main_Window(main_Window_),
      phraseFile_(path, PhraseFileCodec(services.phraseCodec)), sendMode_(setPath),
      sender_(services.desktop, std::move(services.pause)),
      shownContactOrigin_(std::move(services.shownContactOrigin)),
      shownNotes_(std::move(services.shownNotes)), notice_(window.get()),
      fileStatus_(ui->verticalLayout_2, QStringLiteral("phraseFileStatus")), dpi_(services.dpi)
{
    set();
}

Init_ui_kjy::~Init_ui_kjy()
{
    // The form goes before the window, whose children still send events to this filter as
    // the window closes them.
    ui->tabw_kjy->removeEventFilter(this);
}

void Init_ui_kjy::set()
{
    window->setWindowTitle(QStringLiteral("快捷语句"));
    window->setWindowIcon(QIcon(QStringLiteral("logo.ico")));
    window->setWindowFlags(Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint |
                           Qt::WindowMinimizeButtonHint);
    placeBesideMainWindow();

    connect(ui->tabw_kjy, &QTableWidget::cellChanged, this, &Init_ui_kjy::cellChanged);
    connect(ui->cb_enter, &QCheckBox::stateChanged, this, &Init_ui_kjy::cb_state_changed);
    connect(ui->cb_ctrl_enter, &QCheckBox::stateChanged, this, &Init_ui_kjy::cb_state_changed);
    connect(ui->bt_addLine, &QPushButton::clicked, this, &Init_ui_kjy::add_line);
    connect(ui->bt_subLine, &QPushButton::clicked, this, &Init_ui_kjy::sub_line);

    loadSendMode();
    ui->tabw_kjy->setWordWrap(true);
    ui->tabw_kjy->setItemDelegateForColumn(0, new PhraseRowDelegate(ui->tabw_kjy));
    ui->tabw_kjy->setItemDelegateForColumn(1, new SendButtonCellDelegate(ui->tabw_kjy));
    // The style sheet that sizes the send buttons comes once the window is built.
    ui->tabw_kjy->installEventFilter(this);
    tab_init();
}

void Init_ui_kjy::placeBesideMainWindow()
{
    window->move(main_Window->x() + main_Window->width(), main_Window->y());
    window->resize(docking::scaled(window->width(), dpi_), main_Window->height());
}

void Init_ui_kjy::loadSendMode()
{
    // Box by box, stopping at the first value the file lacks; each change of a box fires
    // cb_state_changed like a click would.
    const SendModeStates stored = sendMode_.load();
    if (!stored.enter)
        return;
    ui->cb_enter->setChecked(*stored.enter != 0);
    if (!stored.ctrlEnter)
        return;
    ui->cb_ctrl_enter->setChecked(*stored.ctrlEnter != 0);
}

void Init_ui_kjy::tab_init()
{
    const PhraseFileContents contents = phraseFile_.read();
    QTableWidget *table = ui->tabw_kjy;
    table->setRowCount(contents.phrases.size());
    table->setColumnCount(2);
    table->setColumnWidth(0, docking::scaled(200, dpi_));
    table->setColumnWidth(1, docking::scaled(65, dpi_));
    table->setHorizontalHeaderLabels({QStringLiteral("快捷语"), QString()});
    for (int row = 0; row < contents.phrases.size(); ++row) {
        table->setItem(row, 0, new QTableWidgetItem(contents.phrases[row]));
        addSendButton(row);
    }
    if (!contents.status) {
        // Writing the table now would replace phrases that were never shown. Said for as
        // long as the window is open, since every edit from now on stays unsaved.
        fileStatus_.show(QStringLiteral("快捷语文件无法读取,修改不会保存: %1")
                             .arg(cn::messageOf(contents.status)));
        return;
    }
    isok = true;
}

bool Init_ui_kjy::eventFilter(QObject *watched, QEvent *event)
{
    // Once the event loop is back: a new style sheet reaches the buttons after the table.
    if (watched == ui->tabw_kjy &&
        (event->type() == QEvent::StyleChange || event->type() == QEvent::Show))
        QTimer::singleShot(0, this, &Init_ui_kjy::fitRowsToButtons);
    return QObject::eventFilter(watched, event);
}

void Init_ui_kjy::fitRowsToButtons()
{
    // No row lower than a whole send button, so a button never stands taller than its row
    // nor hangs below it.
    QTableWidget *table = ui->tabw_kjy;
    int buttonHeight = 0;
    for (int row = 0; row < table->rowCount(); ++row) {
        if (QWidget *button = table->cellWidget(row, 1)) {
            button->ensurePolished();
            buttonHeight = std::max(
                {buttonHeight, button->sizeHint().height(), button->minimumSizeHint().height()});
        }
    }
    if (buttonHeight > 0)
        table->verticalHeader()->setMinimumSectionSize(buttonHeight);
    table->resizeRowsToContents();
    table->doItemsLayout(); // the buttons move with their rows now, not at some later layout
}

void Init_ui_kjy::addSendButton(int row)
{
    auto *button = new QPushButton(QStringLiteral("发送"));
    connect(button, &QPushButton::clicked, this, &Init_ui_kjy::send_message);
    ui->tabw_kjy->setCellWidget(row, 1, button);
}

void Init_ui_kjy::cellChanged(int, int)
{
    ui->tabw_kjy->resizeRowsToContents();
    writePhraseFile();
}

void Init_ui_kjy::writePhraseFile()
{
    if (!isok)
        return;
    const QTableWidget *table = ui->tabw_kjy;
    QVector<std::optional<QString>> rows;
    for (int row = 0; row < table->rowCount(); ++row) {
        const QTableWidgetItem *cell = table->item(row, 0);
        rows.append(cell ? std::optional<QString>(cell->text()) : std::nullopt);
    }
    const cn::Status written = phraseFile_.write(PhraseFileCodec::joinRows(rows));
    if (!written)
        notice_.remark(QStringLiteral("快捷语没有保存: %1").arg(cn::messageOf(written)));
}

void Init_ui_kjy::add_line()
{
    const int row = ui->tabw_kjy->rowCount();
    ui->tabw_kjy->setRowCount(row + 1);
    addSendButton(row);
}

void Init_ui_kjy::sub_line()
{
    const int rows = ui->tabw_kjy->rowCount();
    if (rows == 0)
        return;
    ui->tabw_kjy->setRowCount(rows - 1);
    // Like every other edit, or the removed phrase comes back at the next start.
    writePhraseFile();
}

void Init_ui_kjy::cb_state_changed(int state)
{
    if (state == Qt::Checked) {
        const auto *box = qobject_cast<const QCheckBox *>(sender());
        if (box && box->text() == QStringLiteral("Enter键"))
            ui->cb_ctrl_enter->setChecked(false);
        else
            ui->cb_enter->setChecked(false);
    }
    const cn::Status saved =
        sendMode_.save(ui->cb_enter->checkState(), ui->cb_ctrl_enter->checkState());
    if (!saved)
        notice_.remark(QStringLiteral("发送方式没有保存: %1").arg(cn::messageOf(saved)));
}

void Init_ui_kjy::send_message()
{
    const platform::WindowHandle chat = get_hwnd();
    printLine(QString::number(chat));
    const int row = rowOfSendButton(sender());
    const QTableWidgetItem *cell = row < 0 ? nullptr : ui->tabw_kjy->item(row, 0);
    if (!cell)
        return; // a row added and never typed into holds no phrase
    if (const cn::Status allowed = mayGoInto(chat, cell->text()); !allowed) {
        notice_.remark(QStringLiteral("没有发送: %1").arg(cn::messageOf(allowed)));
        return;
    }
    const cn::Status sent = sender_.send(chat, message_formatting(cell->text()), chosenSendKey());
    if (sent)
        return;
    notice_.remark(QString::fromStdString(sent.message));
    if (!sent.error.empty())
        printLine(cn::reasonOf(sent));
}

cn::Status Init_ui_kjy::mayGoInto(platform::WindowHandle chat, const QString &phrase) const
{
    // Without a chat window the sender says so; a phrase without placeholders tells nothing
    // about the shown contact and goes to whichever chat is in front.
    if (chat == platform::kNoWindow || !holdsPlaceholder(phrase, shownNotes_()))
        return {};
    ChatSighting front = get_chat_sighting();
    if (front.window != chat)
        front = ChatSighting{chat}; // just come to the front: not yet read
    const ChatSighting origin = shownContactOrigin_ ? shownContactOrigin_() : ChatSighting{};
    const ContactFit fit = contactFit(origin, front);
    if (fit == ContactFit::Fits)
        return {};
    return cn::failure(whyNotTheChatInFront(fit));
}

int Init_ui_kjy::rowOfSendButton(const QObject *button) const
{
    // By identity rather than by position: a button scrolled partly out of view still
    // names its own row.
    for (int row = 0; row < ui->tabw_kjy->rowCount(); ++row)
        if (ui->tabw_kjy->cellWidget(row, 1) == button)
            return row;
    return -1;
}

SendKey Init_ui_kjy::chosenSendKey() const
{
    if (ui->cb_enter->isChecked())
        return SendKey::Enter;
    if (ui->cb_ctrl_enter->isChecked())
        return SendKey::CtrlEnter;
    return SendKey::None;
}

QString Init_ui_kjy::message_formatting(const QString &text) const
{
    return fillPlaceholders(text, shownNotes_());
}

// Compiled here, so that users of this controller do not pull in every other one.
#include "moc_code_ui_kjy.cpp"
