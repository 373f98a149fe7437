#include "codes/shell/code_ui_main.h"

#include "codes/cloud/recognition.h"
#include "codes/cloud/recognition_settings_dialog.h"
#include "codes/common/console.h"
#include "codes/common/window_look.h"
#include "codes/phrases/code_ui_kjy.h"
#include "codes/records/contact_sheet.h"
#include "codes/shell/style_sheet.h"
#include "codes/watching/docking.h"
#include "codes/watching/qjbl.h"
#include "ui_kjy.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGuiApplication>
#include <QHeaderView>
#include <QIcon>
#include <QMainWindow>
#include <QScreen>
#include <QTimer>
#include <algorithm>

Init_window_main::Init_window_main(QMainWindow *window, Ui_MainWindow *ui, MainServices services)
    : window(window), ui(ui),
      desktop(services.desktop ? *services.desktop : platform::systemDesktop()), notice(window),
      belonging(ui->vbox_main, ui->tabw_main), injectedEngine(std::move(services.engine))
{
    window->setAttribute(Qt::WA_DeleteOnClose);
    screen = QGuiApplication::primaryScreen();
    desktopWidth = screen->virtualGeometry().width();
    startPosition = QPoint(desktopWidth - 2, 0);
    kh = std::make_unique<KeHuGuanLi>(excelPath);
    row = kh->getRow();
    column = kh->getColumn();
    set();
}

Init_window_main::~Init_window_main()
{
    watcher.stop();
}

void Init_window_main::set()
{
    window->setWindowTitle(QStringLiteral("客户备注"));
    window->setWindowIcon(QIcon(QStringLiteral("logo.ico")));
    window->move(startPosition);
    window->setWindowFlags(Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint);
    // Context menu entry; the form's buttons stay as they are.
    attachRecognitionSettings(window);

    // The watcher emits from its own thread; the slots run on the GUI thread.
    qRegisterMetaType<ChatSighting>();
    move_sg = std::make_unique<MySignal>();
    connect(move_sg.get(), &MySignal::move_sg, this, &Init_window_main::move_window,
            Qt::QueuedConnection);
    connect(move_sg.get(), &MySignal::name_sg, this, &Init_window_main::showContact,
            Qt::QueuedConnection);
    connect(
        move_sg.get(), &MySignal::chat_sg, this,
        [this](const ChatSighting &chat) { belonging.chatInFront(chat); }, Qt::QueuedConnection);

    connect(ui->tabw_main, &QTableWidget::cellChanged, this, &Init_window_main::cellChanged);
    connect(ui->bt_save, &QPushButton::clicked, this, &Init_window_main::save);
    connect(ui->bt_excel, &QPushButton::clicked, this, &Init_window_main::open_excel);
    connect(ui->bt_kjyj, &QPushButton::clicked, this, &Init_window_main::open_kjyj);
    filteredWindow = window;
    window->installEventFilter(this);

    ui->bt_excel->setToolTip(
        QStringLiteral("你可以打开excel表格然后多增加几个标签,然后修改后重开软件"));
    prepareNotesTable();

    // The recognizer answers the watcher's requests; the cloud client fetches its token here.
    bd = injectedEngine ? injectedEngine
                        : std::shared_ptr<ocr::Engine>(recognition::createConfiguredEngine());

    imagePath = QStringLiteral("datas/dqyh.png");
    windowHwind = window->winId(); // creates the native window before it is shown
    // The form's sizes are pixels at 100%; Qt grows the fonts with the display's scale, and
    // the window grows with them.
    displayDpi = desktop.windowDpi(windowHwind);
    window->resize(docking::scaled(window->width(), displayDpi),
                   docking::scaled(window->height(), displayDpi));

    getWeChatNameNow(); // last, once every field the watcher reads exists

    if (!kh->openNotice().isEmpty())
        QTimer::singleShot(0, this, &Init_window_main::tellAboutMovedWorkbook);
}

void Init_window_main::prepareNotesTable()
{
    QTableWidget *table = ui->tabw_main;
    table->horizontalHeader()->hide();
    table->verticalHeader()->hide();
    // The value column takes the sidebar's remaining width (fitNotesTable) and long values
    // wrap inside it, never cut short with "…".
    table->setWordWrap(true);
    table->setTextElideMode(Qt::ElideNone);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    filteredViewport = table->viewport();
    table->viewport()->installEventFilter(this);
    table->resizeRowsToContents();
    table->resizeColumnsToContents();
    table->setRowCount(column);
    table->setColumnCount(2);
    const QStringList labels = kh->getLabel();
    for (int i = 0; i < labels.size(); ++i)
        table->setItem(i, 0, new QTableWidgetItem(labels[i]));
}

void Init_window_main::showContact(const QString &name, const ChatSighting &origin)
{
    belonging.contactShown(name, origin);
    ContactSheet sheet(kh->ws);
    std::vector<xlsx::CellValue> record;
    if (const int found = sheet.findRow(name)) {
        rowSelection = found;
        record = sheet.record(found);
    }
    loadInfo(record, name);
}

void Init_window_main::loadInfo(const std::vector<xlsx::CellValue> &record, const QString &name)
{
    QTableWidget *table = ui->tabw_main;
    table->clearContents();
    if (record.empty()) {
        ContactSheet(kh->ws).appendContact(name);
        row = kh->getRow();
        rowSelection = row;
        setValueCell(0, name);
    }
    const QStringList labels = kh->getLabel();
    for (int i = 0; i < labels.size(); ++i)
        table->setItem(i, 0, new QTableWidgetItem(labels[i]));
    const QStringList values = displayTexts(record);
    for (int j = 0; j < values.size(); ++j)
        setValueCell(j, values[j]);
    fitNotesTable();
    shown = {name, labels, tableValues()};
}

void Init_window_main::setValueCell(int tableRow, const QString &text)
{
    ui->tabw_main->setItem(tableRow, 1, new QTableWidgetItem(text));
}

QStringList Init_window_main::tableValues() const
{
    QStringList values;
    for (int i = 0; i < ui->tabw_main->rowCount(); ++i) {
        const QTableWidgetItem *item = ui->tabw_main->item(i, 1);
        values << (item ? item->text() : QString());
    }
    return values;
}

ShownNotes Init_window_main::shownNotes() const
{
    ShownNotes notes;
    for (int i = 0; i < ui->tabw_main->rowCount(); ++i) {
        const QTableWidgetItem *label = ui->tabw_main->item(i, 0);
        const QTableWidgetItem *value = ui->tabw_main->item(i, 1);
        notes.push_back({label ? std::optional<QString>(label->text()) : std::nullopt,
                         value ? value->text() : QString()});
    }
    return notes;
}

void Init_window_main::save()
{
    if (rowSelection == 0) {
        notice.remark(QStringLiteral("还没有显示任何联系人，没有可保存的内容"));
        return;
    }
    bool merged = false;
    try {
        const PlacedRecord placed = placeRecord(*kh, rowSelection, shown, tableValues());
        rowSelection = placed.row;
        row = kh->getRow();
        if (placed.merged) {
            // Show the row as it will be saved: the other program's values with the edits.
            merged = true;
            const QString name = shown.name;
            loadInfo(ContactSheet(kh->ws).record(rowSelection), name);
            shown.base = placed.base;
        }
        kh->save();
    } catch (const std::exception &failure) {
        notice.alert(
            QStringLiteral("保存失败"),
            QStringLiteral("%1\n\n你的修改还在表格里，没有丢失。请先处理上面的问题（例如腾出磁盘"
                           "空间，或在 Excel 或 WPS 中关闭这个文件），然后再点击“保存修改”。")
                .arg(QString::fromStdString(failure.what())));
        return;
    }
    const QStringList saved = tableValues();
    shown = {saved.value(0), kh->getLabel(), saved};
    if (merged)
        notice.remark(QStringLiteral("客户表格已被其他程序修改过：已重新读取，并保存了你的修改"));
}

void Init_window_main::cellChanged(int, int)
{
    fitNotesTable();
}

void Init_window_main::fitNotesTable()
{
    // Columns and rows to their contents within the sidebar's width: the labels as wide as
    // they need (at most half), the values the rest, each row as tall as its wrapped lines.
    // The rows are measured at the columns' final widths, so no wrapped line is cut off.
    QTableWidget *table = ui->tabw_main;
    const int width = table->viewport()->width();
    table->resizeColumnToContents(0);
    const int labels = std::min(table->columnWidth(0), width / 2);
    table->setColumnWidth(0, labels);
    table->setColumnWidth(1, std::max(1, width - labels));
    table->resizeRowsToContents();
}

bool Init_window_main::eventFilter(QObject *watched, QEvent *event)
{
    // Compared as plain QObjects: the window and its children send events while they are
    // being destroyed, when reading `window` would cast a QWidget that is no longer a
    // QMainWindow and the form's widgets may be gone.
    if (watched == filteredWindow && event->type() == QEvent::Close)
        close(static_cast<QCloseEvent *>(event));
    else if (watched == filteredViewport && event->type() == QEvent::Resize)
        fitNotesTable();
    return QObject::eventFilter(watched, event);
}

void Init_window_main::close(QCloseEvent *)
{
    // The event stays accepted: the window then closes and deletes itself.
    QCoreApplication::exit(0);
}

void Init_window_main::open_excel()
{
    const QString path = QDir::currentPath() + QLatin1Char('/') + excelPath;
#ifdef _WIN32
    const std::string bytes = path.toStdString(); // the back end widens UTF-8
#else
    // A Linux file name is bytes: hand over the ones Qt names the file by, the locale's.
    const std::string bytes = QFile::encodeName(path).toStdString();
#endif
    const cn::Status opened = desktop.openWithRegisteredApplication(bytes);
    if (!opened)
        printLine(QString::fromStdString(opened.error));
}

void Init_window_main::tellAboutMovedWorkbook()
{
    notice.alert(QStringLiteral("客户表格无法打开"), kh->openNotice());
}

void Init_window_main::getWeChatNameNow()
{
    MySignal *carrier = move_sg.get();
    ForegroundWatcher::Outputs outputs{
        [carrier](int x, int y, int w, int h) { emit carrier->move_sg(x, y, w, h); },
        [carrier](const QString &name, const ChatSighting &origin) {
            emit carrier->name_sg(name, origin);
        },
        [carrier](const ChatSighting &chat) { emit carrier->chat_sg(chat); }};
    auto pass = std::make_shared<ForegroundWatcher>(desktop, bd, windowHwind, hwnd_kjyj, imagePath,
                                                    std::move(outputs));
    // The first pass waits for the event loop, by which time the main window is shown and in
    // front: a pass made earlier finds some other window in front and hides the sidebar just
    // as it appears (on Windows the hide lands after the show).
    QTimer::singleShot(0, this, [this, pass] { watcher.start(pass); });
    // Stopped before the application's objects go, so no pass runs during exit.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
            [this] { watcher.stop(); });
}

void Init_window_main::move_window(int x, int y, int w, int h)
{
    if (!window)
        return;
    // The chat window the watcher has just reported.
    const platform::WindowHandle chat = get_hwnd();
    chatScreen = {desktop.windowDpi(chat), desktop.monitorWorkArea(chat)};
    const QWidget *phraseWindow = init_ui_kjyj ? init_ui_kjyj->window.get() : nullptr;
    phraseSide = docking::dock(*window, desktop, phraseWindow, {x, y, w, h}, chatScreen);
}

void Init_window_main::open_kjyj()
{
    if (init_ui_kjyj) {
        // First make the watcher forget the old window, so it never shows it again.
        hwnd_kjyj = platform::kNoWindow;
        init_ui_kjyj->window->close();
        init_ui_kjyj.reset();
    }
    auto frame = std::make_unique<QFrame>();
    auto form = std::make_unique<Ui_Form>();
    form->setupUi(frame.get());
    init_ui_kjyj = std::make_unique<Init_ui_kjy>(
        std::move(frame), std::move(form), window,
        PhraseWindowServices{desktop, pauseKeepingEventsFlowing, nullptr,
                             [this] { return belonging.origin(); }, [this] { return shownNotes(); },
                             displayDpi});
    QFrame *phraseWindow = init_ui_kjyj->window.get();
    phraseWindow->setStyleSheet(loadStyleSheet(displayDpi));
    phraseWindow->show();
    hwnd_kjyj = phraseWindow->winId();
    // Beside a sidebar that had to move to the chat window's left, or with no room on its
    // right, the phrase window opens on the sidebar's left, never off the screen.
    const bool roomOnTheRight =
        !chatScreen.workArea ||
        phraseWindow->frameGeometry().right() < chatScreen.workArea->x + chatScreen.workArea->width;
    if (phraseSide == docking::Side::Left || !roomOnTheRight)
        docking::placePhraseWindow(*window, desktop, *phraseWindow, docking::Side::Left,
                                   chatScreen);
}

void Init_window_main::showAsStartedAgain()
{
    if (!window)
        return;
    // The watcher hides the window natively, behind Qt's back: show it the same way.
    desktop.showWindow(windowHwind.load());
    window->raise();
    window->activateWindow();
    notice.remark(QStringLiteral("客户备注已在运行"));
}
