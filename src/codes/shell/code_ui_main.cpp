#include "codes/shell/code_ui_main.h"

#include "codes/cloud/recognition.h"
#include "codes/cloud/recognition_settings_dialog.h"
#include "codes/common/console.h"
#include "codes/common/dialog_parts.h"
#include "codes/common/status_line.h"
#include "codes/common/window_look.h"
#include "codes/phrases/code_ui_kjy.h"
#include "codes/records/contact_sheet.h"
#include "codes/records/draft_bar.h"
#include "codes/records/notes_table.h"
#include "codes/records/workbook_contacts.h"
#include "codes/shell/style_sheet.h"
#include "codes/team/team_contact_store.h"
#include "codes/team/team_settings_dialog.h"
#include "codes/team/team_workbook.h"
#include "codes/watching/docking.h"
#include "codes/watching/qjbl.h"
#include "status/status_qt.h"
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
    const team::TeamSettings teamSettings =
        team::TeamSettingsStore(programSettings(), platform::systemCredentialStore()).effective();
    if (teamSettings.enabled) {
        teamContacts = std::make_unique<team::TeamContacts>(teamSettings, QStringLiteral("datas"));
        auto store = std::make_unique<team::TeamContactStore>(*teamContacts);
        teamStore = store.get();
        contacts = std::move(store);
    } else {
        contacts = std::make_unique<WorkbookContacts>(*kh, rowSelection, row);
    }
    column = contacts->columns();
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
    team::attachTeamSettings(window, programSettings());
    if (teamContacts)
        joinTeam();

    // The watcher emits from its own thread; the slots run on the GUI thread.
    qRegisterMetaType<ChatSighting>();
    move_sg = std::make_unique<MySignal>();
    connect(move_sg.get(), &MySignal::move_sg, this, &Init_window_main::move_window,
            Qt::QueuedConnection);
    connect(move_sg.get(), &MySignal::name_sg, this, &Init_window_main::showNewestName,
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
    draftBar = new DraftBar(ui->centralwidget);
    ui->vbox_main->insertWidget(ui->vbox_main->indexOf(ui->tabw_main) + 1, draftBar);
    connect(draftBar->saveAllButton(), &QPushButton::clicked, this,
            &Init_window_main::saveAllDrafts);
    const cn::Status draftsRead = drafts.load();
    showDraftState();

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
    if (!draftsRead)
        QTimer::singleShot(0, this, [this, draftsNotice = cn::messageOf(draftsRead)] {
            notice.alert(QStringLiteral("草稿无法读取"), draftsNotice);
        });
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
    const QStringList labels = contacts->labels();
    for (int i = 0; i < labels.size(); ++i)
        table->setItem(i, 0, new QTableWidgetItem(labels[i]));
}

void Init_window_main::showNewestName(const QString &name, const ChatSighting &origin)
{
    // A name emitted without going through newestName (a test, say) is served as it came.
    const auto [newest, from] = newestName->take().value_or(std::make_pair(name, origin));
    showContact(newest, from);
}

void Init_window_main::showContact(const QString &name, const ChatSighting &origin)
{
    belonging.contactShown(name, origin);
    if (isShownContact(name)) {
        refreshShownContact();
        return;
    }
    notes::commitOpenEditor(*ui->tabw_main);
    keepDraft();
    loadInfo(contacts->show(name), name);
    if (const Draft *draft = drafts.find(draftName()))
        applyEdits(*draft);
    else if (const auto pending = contacts->pendingEdits())
        applyEdits(*pending);
    showDraftState();
}

bool Init_window_main::isShownContact(const QString &name) const
{
    return name == shown.name && contacts->shows(name);
}

void Init_window_main::refreshShownContact()
{
    const QStringList stored = contacts->shownValues();
    if (stored == filledValues && contacts->labels() == shown.labels)
        return;
    notes::commitOpenEditor(*ui->tabw_main);
    const Draft edits{shown, tableValues()};
    loadInfo(stored, shown.name);
    applyEdits(edits);
}

void Init_window_main::loadInfo(const QStringList &values, const QString &name)
{
    QTableWidget *table = ui->tabw_main;
    filling = true;
    table->clearContents();
    // The store may have gained or lost labels since the table was last filled.
    const QStringList labels = contacts->labels();
    column = contacts->columns();
    table->setRowCount(column);
    for (int i = 0; i < labels.size(); ++i)
        table->setItem(i, 0, new QTableWidgetItem(labels[i]));
    for (int j = 0; j < values.size() && j < column; ++j)
        setValueCell(j, values[j]);
    filling = false;
    fitNotesTable();
    shown = {name, labels, tableValues()};
    filledValues = shown.base;
}

void Init_window_main::applyEdits(const Draft &draft)
{
    QStringList unplaced;
    filling = true;
    for (const int i : editedRows(draft.values, draft.contact.base)) {
        const int target = columnForLabel(draft.contact.labels, shown.labels, i) - 1;
        if (target >= 0 && target < ui->tabw_main->rowCount())
            setValueCell(target, draft.values[i]);
        else
            unplaced << QStringLiteral("%1：%2").arg(draft.contact.labels.value(i),
                                                     draft.values[i]);
    }
    notes::markUnsaved(*ui->tabw_main, shown.base);
    filling = false;
    fitNotesTable();
    keepDraft();
    if (!unplaced.isEmpty())
        notice.alert(QStringLiteral("草稿无法放回"),
                     QStringLiteral("客户表格的标签行已改动，%1 未保存的修改找不到所属的列：\n%2")
                         .arg(shown.name, unplaced.join(QLatin1Char('\n'))));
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

QString Init_window_main::draftName() const
{
    const QString stored = contacts->shownName();
    return stored.isEmpty() ? shown.name : stored;
}

void Init_window_main::keepDraft()
{
    if (contacts->hasShown() &&
        drafts.put({{draftName(), shown.labels, shown.base}, tableValues()}))
        writeDrafts();
}

void Init_window_main::writeDrafts()
{
    if (const cn::Status written = drafts.write(); !written)
        notice.remark(QStringLiteral("草稿无法写入磁盘（%1）；修改仍在程序中，请尽快保存")
                          .arg(cn::messageOf(written)));
}

void Init_window_main::showDraftState()
{
    QStringList names;
    bool othersWaiting = false;
    for (const Draft &draft : drafts.all()) {
        names << draft.contact.name;
        othersWaiting = othersWaiting || !contacts->hasShown() || draft.contact.name != draftName();
    }
    // The shown contact's own edits are marked in the table; the bar is for the others.
    draftBar->showDrafts(othersWaiting ? names : QStringList());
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
    saveRecords(false);
}

void Init_window_main::saveAllDrafts()
{
    saveRecords(true);
}

void Init_window_main::saveRecords(bool withDrafts)
{
    notes::commitOpenEditor(*ui->tabw_main); // what is being typed belongs to the save
    const QString shownDraft = draftName();
    const bool contactShown = contacts->hasShown();
    std::vector<Draft> others;
    for (const Draft &draft : drafts.all())
        if (withDrafts && (!contactShown || draft.contact.name != shownDraft))
            others.push_back(draft);
    if (!contactShown && others.empty()) {
        notice.remark(QStringLiteral("还没有显示任何联系人，没有可保存的内容"));
        return;
    }
    const bool edited = contactShown && !editedRows(tableValues(), shown.base).empty();
    if (!edited && others.empty() && !contacts->holdsUnsaved()) {
        notice.remark(QStringLiteral("没有修改，无需保存"));
        return;
    }
    const StoreSave saved = contacts->save(shown, tableValues(), others);
    if (saved.merged) {
        // Show the contact as it is saved: the other program's values with the edits.
        const QString name = shown.name;
        loadInfo(contacts->shownValues(), name);
        shown.base = saved.mergedBase;
    }
    if (!saved.status) {
        // The edits may be in the store in memory now, but they are still unsaved.
        if (contacts->hasShown())
            filledValues = contacts->shownValues();
        notice.alert(
            QStringLiteral("保存失败"),
            QStringLiteral("%1\n\n你的修改还在表格里，没有丢失。请先处理上面的问题（例如腾出磁盘"
                           "空间，或在 Excel 或 WPS 中关闭这个文件），然后再点击“保存修改”。")
                .arg(cn::reasonOf(saved.status)));
        return;
    }
    drafts.remove(shownDraft);
    for (const QString &name : saved.placedDrafts)
        drafts.remove(name);
    writeDrafts();
    if (contacts->hasShown()) {
        const QStringList values = tableValues();
        QStringList base = values;
        for (const auto &[tableRow, stored] : saved.keptBack)
            if (tableRow >= 0 && tableRow < base.size())
                base[tableRow] = stored; // still an edit: the next save writes it knowingly
        shown = {values.value(0), contacts->labels(), base};
        filledValues = contacts->shownValues();
        filling = true;
        notes::markUnsaved(*ui->tabw_main, shown.base);
        filling = false;
        if (!saved.keptBack.empty())
            keepDraft();
    }
    showDraftState();
    if (!saved.refusedDrafts.isEmpty())
        notice.alert(QStringLiteral("部分草稿没有保存"),
                     saved.refusedDrafts.join(QLatin1Char('\n')));
    if (saved.merged)
        notice.remark(QStringLiteral("客户表格已被其他程序修改过：已重新读取，并保存了你的修改"));
    else if (!saved.remark.isEmpty())
        notice.remark(saved.remark);
    else
        notice.remark(
            saved.placedDrafts.isEmpty()
                ? QStringLiteral("已保存")
                : QStringLiteral("已保存（含 %1 位联系人的草稿）").arg(saved.placedDrafts.size()));
}

void Init_window_main::cellChanged(int, int column)
{
    // The program's own filling fits the table once when it is done.
    if (filling)
        return;
    fitNotesTable();
    if (column != 1 || !contacts->hasShown())
        return;
    filling = true;
    notes::markUnsaved(*ui->tabw_main, shown.base);
    filling = false;
    keepDraft();
    showDraftState();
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
    notes::commitOpenEditor(*ui->tabw_main); // a value being typed is kept as a draft
    keepDraft();
    // The event stays accepted: the window then closes and deletes itself.
    QCoreApplication::exit(0);
}

void Init_window_main::joinTeam()
{
    teamLine = std::make_unique<StatusLine>(ui->vbox_main, QStringLiteral("team_state"));
    teamLine->show(teamContacts->stateNotice());
    connect(teamContacts.get(), &team::TeamContacts::reachabilityChanged, this,
            [this](bool, const QString &state) {
                teamLine->show(state);
                if (contacts->hasShown()) {
                    teamStore->reread();
                    refreshShownContact();
                } else {
                    column = contacts->columns();
                    prepareNotesTable();
                }
            });
    connect(teamContacts.get(), &team::TeamContacts::contactChanged, this,
            [this](qint64 id, const QString &who) { colleagueSaved(id, who); });
    connect(teamContacts.get(), &team::TeamContacts::outboxSent, this,
            [this](int written, const std::vector<team::TeamContacts::HeldEdit> &held,
                   const cn::Status &sent) { outboxSent(written, held, sent); });
    addContextMenuEntry(window, QStringLiteral("从Excel表导入"), [this] { importWorkbook(); });
    if (!teamContacts->outboxRead())
        QTimer::singleShot(0, this, [this] {
            notice.alert(QStringLiteral("团队修改无法读取"),
                         cn::messageOf(teamContacts->outboxRead()));
        });
}

void Init_window_main::colleagueSaved(qint64 contactId, const QString &who)
{
    if (contactId != teamStore->shownId())
        return;
    notes::commitOpenEditor(*ui->tabw_main);
    const bool unsaved = !editedRows(tableValues(), shown.base).empty();
    teamStore->reread();
    refreshShownContact();
    printLine(QStringLiteral("团队: %1 已由 %2 更新").arg(shown.name, who));
    notice.remark(
        unsaved ? QStringLiteral("同事 %1 刚修改了这位联系人；你未保存的修改仍在表格里").arg(who)
                : QStringLiteral("同事 %1 刚修改了这位联系人").arg(who));
}

void Init_window_main::outboxSent(int written,
                                  const std::vector<team::TeamContacts::HeldEdit> &held,
                                  const cn::Status &sent)
{
    QStringList lines;
    for (const auto &h : held)
        lines << QStringLiteral("%1 的「%2」：%3 已改为「%4」，你的「%5」没有写入")
                     .arg(h.contact, h.conflict.label, h.conflict.changedBy, h.conflict.theirs,
                          h.conflict.mine);
    if (!lines.isEmpty())
        notice.alert(
            QStringLiteral("部分离线修改没有写入"),
            lines.join(QLatin1Char('\n')) +
                QStringLiteral("\n\n打开这位联系人，修改会显示为未保存；再按“保存修改”将覆盖。"));
    else if (!sent)
        notice.remark(cn::messageOf(sent));
    else if (written > 0)
        notice.remark(QStringLiteral("离线时保存的 %1 处修改已发送到团队服务器").arg(written));
    if (contacts->hasShown()) {
        teamStore->reread();
        refreshShownContact();
    }
}

void Init_window_main::importWorkbook()
{
    team::TeamStore *store = teamContacts->store();
    if (!store) {
        notice.remark(QStringLiteral("团队服务器现在连不上，无法导入"));
        return;
    }
    const team::ImportReport report = team::importSheet(*store, kh->ws);
    QStringList lines;
    lines << QStringLiteral("新增联系人 %1 位，写入资料 %2 项。")
                 .arg(report.contactsAdded)
                 .arg(report.valuesWritten);
    if (!report.differing.empty()) {
        lines << QStringLiteral("以下 %1 项团队里已有不同的值，没有覆盖：")
                     .arg(int(report.differing.size()));
        for (const auto &d : report.differing)
            lines << QStringLiteral("%1 的「%2」：团队「%3」，Excel表「%4」")
                         .arg(d.contact, d.label, d.stored, d.inWorkbook);
    }
    if (!report.status)
        lines << QStringLiteral("导入中断：") + cn::messageOf(report.status);
    notice.alert(QStringLiteral("从Excel表导入"), lines.join(QLatin1Char('\n')));
    if (contacts->hasShown()) {
        teamStore->reread();
        refreshShownContact();
    }
}

void Init_window_main::open_excel()
{
    QString path = QDir::currentPath() + QLatin1Char('/') + excelPath;
    if (teamContacts) {
        // In a team the store is the record: Excel opens a snapshot of it.
        team::TeamStore *store = teamContacts->store();
        path = QDir::currentPath() + QStringLiteral("/datas/团队客户资料（快照）.xlsx");
        const cn::Status written =
            store ? team::writeSnapshot(*store, path) : cn::Status::failure("团队服务器现在连不上");
        if (!written) {
            notice.remark(QStringLiteral("无法生成团队资料的快照：") + cn::messageOf(written));
            return;
        }
    }
#ifdef _WIN32
    const std::string bytes = path.toStdString(); // the back end widens UTF-8
#else
    // A Linux file name is bytes: hand over the ones Qt names the file by, the locale's.
    const std::string bytes = QFile::encodeName(path).toStdString();
#endif
    const cn::Status opened = desktop.openWithRegisteredApplication(bytes);
    if (!opened)
        printLine(cn::reasonOf(opened));
}

void Init_window_main::tellAboutMovedWorkbook()
{
    notice.alert(QStringLiteral("客户表格无法打开"), kh->openNotice());
}

void Init_window_main::getWeChatNameNow()
{
    MySignal *carrier = move_sg.get();
    // A name waiting for the GUI thread is replaced by a newer one, so a GUI thread held up
    // for a while (a modal dialog, a slow disk) has no backlog of stale names to work off.
    ForegroundWatcher::Outputs outputs{
        [carrier](int x, int y, int w, int h) { emit carrier->move_sg(x, y, w, h); },
        [carrier, names = newestName](const QString &name, const ChatSighting &origin) {
            if (names->put({name, origin}))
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
