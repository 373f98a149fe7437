#pragma once
// Init_window_main: the controller of the main window, the sidebar "客户备注". It sets the
// window up, owns the customer workbook and the notes table's record view, and wires the
// buttons, the table and the foreground watcher's signals.

#include "codes/common/newest_value.h"
#include "codes/common/user_notice.h"
#include "codes/phrases/placeholders.h"
#include "codes/records/contact_store.h"
#include "codes/records/drafts.h"
#include "codes/records/record_saver.h"
#include "codes/records/xlsxCaoZuo.h"
#include "codes/shell/contact_belonging.h"
#include "codes/team/team_contact_store.h"
#include "codes/watching/docking.h"
#include "codes/watching/foreground_watcher.h"
#include "ocr/ocr_engine.h"
#include "platform/desktop.h"
#include "ui_main.h"

#include <QByteArray>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <atomic>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class DraftBar;
class StatusLine;
class Init_ui_kjy;
class QCloseEvent;
class QMainWindow;
class QScreen;

// What the controller uses from outside; tests put fakes here.
struct MainServices {
    // The window system; null means the build's real back end.
    platform::Desktop *desktop = nullptr;
    // The recognizer; null means the one the settings choose.
    std::shared_ptr<ocr::Engine> engine;
};

// Carries the foreground watcher's requests to the GUI thread (all connections are queued).
class MySignal : public QObject {
    Q_OBJECT
signals:
    void move_sg(int x, int y, int width, int height);
    // A name, with the conversation it was read from.
    void name_sg(const QString &name, const ChatSighting &origin);
    // What is known of the chat in front changed.
    void chat_sg(const ChatSighting &chat);
};

class Init_window_main : public QObject {
    Q_OBJECT
public:
    // `window` has `ui` set up on it; runs set().
    Init_window_main(QMainWindow *window, Ui_MainWindow *ui, MainServices services = {});
    ~Init_window_main() override;

    void set();
    // Starts the foreground watcher on its own thread; it stops when the application quits.
    void getWeChatNameNow();

    // Fills the notes table with `record`, the shown contact's values; the table's rows
    // follow the store's labels.
    void loadInfo(const QStringList &record, const QString &name);
    // Every row of the notes table as it stands, an edited label included, for placeholders.
    ShownNotes shownNotes() const;

public slots:
    // Shows the contact's row, appending one for a name not in the sheet. The contact
    // already shown keeps the user's edits; the edits of a contact it replaces are kept as
    // that contact's draft and come back when it is shown again.
    // `origin` is the conversation the name was read from (none: not read from a chat).
    void showContact(const QString &name, const ChatSighting &origin = {});
    // "保存修改": writes the values the user changed in the shown row and saves the file.
    void save();
    // "保存全部草稿": as save(), and the drafts of the other contacts with it.
    void saveAllDrafts();
    void cellChanged(int row, int column);
    // Replaces the main window's close handling: ends the event loop with exit code 0.
    void close(QCloseEvent *event);
    // "Excel表": opens the workbook in the application registered for it, without waiting.
    void open_excel();
    // Docks the main window beside the chat window at (x, y, w, h).
    void move_window(int x, int y, int w, int h);
    // "快捷语句": opens the phrase window.
    void open_kjyj();
    // A second start of the program: the sidebar shows where it stands, with a remark.
    void showAsStartedAgain();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void prepareNotesTable();
    void fitNotesTable();
    // Serves name_sg with the newest name the watcher handed over.
    void showNewestName(const QString &name, const ChatSighting &origin);
    bool isShownContact(const QString &name) const;
    // Shows the stored values that changed since the shown contact was filled in, keeping
    // the user's edits; does nothing while nothing changed.
    void refreshShownContact();
    // Puts a draft's edits into the table under their labels.
    void applyEdits(const Draft &draft);
    // The name the shown contact's draft is kept under: its row's name in the sheet, so that
    // names read in other spellings (tolerated by the lookup) find the same draft.
    QString draftName() const;
    // Keeps the shown contact's edits in the draft file (or forgets them when there are none).
    void keepDraft();
    void saveRecords(bool withDrafts);
    void writeDrafts();
    void showDraftState();
    void setValueCell(int tableRow, const QString &text);
    // The texts of the table's value column; a cell never filled gives an empty text.
    QStringList tableValues() const;
    void tellAboutMovedWorkbook();
    // Team mode: the server's state in the window, colleagues' saves, the outbox, import.
    void joinTeam();
    void colleagueSaved(qint64 contactId, const QString &who);
    void outboxSent(int written, const std::vector<team::TeamContacts::HeldEdit> &held,
                    const cn::Status &sent);
    void importWorkbook();

public:
    QPointer<QMainWindow> window;
    Ui_MainWindow *ui;
    int desktopWidth = 0;
    QScreen *screen = nullptr;
    QPoint startPosition;
    int row = 0;
    int column = 0;
    int rowSelection = 0; // the sheet row shown in the notes table, 0 before any
    const QString excelPath = QStringLiteral("datas/客户信息.xlsx");
    std::unique_ptr<KeHuGuanLi> kh;
    // Where the shown contacts live: the workbook `kh`, or a team's shared store.
    std::unique_ptr<ContactStore> contacts;
    // In team mode: the team's store, and the same store as the record view sees it.
    std::unique_ptr<team::TeamContacts> teamContacts;
    team::TeamContactStore *teamStore = nullptr;
    std::unique_ptr<MySignal> move_sg;
    std::shared_ptr<ocr::Engine> bd;
    QString imagePath;
    std::atomic<platform::WindowHandle> windowHwind{platform::kNoWindow};
    // The display's scale the program's windows are drawn at (96 at 100%).
    int displayDpi = platform::kDefaultDpi;
    std::atomic<platform::WindowHandle> hwnd_kjyj{platform::kNoWindow};
    // The phrase window last opened, with its window; none before "快捷语句" is pressed.
    std::unique_ptr<Init_ui_kjy> init_ui_kjyj;

private:
    platform::Desktop &desktop;
    UserNotice notice;
    ContactBelonging belonging;
    ShownContact shown;
    // The shown contact's values in the workbook in memory when the table was filled; they
    // differ from shown.base after a failed save has put the edits there.
    QStringList filledValues;
    DraftStore drafts{QStringLiteral("datas/drafts.json")};
    DraftBar *draftBar = nullptr;
    std::unique_ptr<StatusLine> teamLine; // the team server's state, in team mode
    // Names from the watcher: the GUI thread serves only the newest of those waiting.
    using NamedChat = std::pair<QString, ChatSighting>;
    std::shared_ptr<NewestValue<NamedChat>> newestName = std::make_shared<NewestValue<NamedChat>>();
    bool filling = false; // set while the program itself fills the table
    std::shared_ptr<ocr::Engine> injectedEngine;
    // The window whose close events end the program; only ever compared, never followed.
    const QObject *filteredWindow = nullptr;
    // The notes table's viewport, whose resizes refit the table; compared the same way.
    const QObject *filteredViewport = nullptr;
    // The chat window's screen at the last docking, and where the phrase window goes.
    docking::ChatScreen chatScreen;
    docking::Side phraseSide = docking::Side::Right;
    // Keeps the last capture and the title-name flag from pass to pass.
    WatcherThread watcher;
};
