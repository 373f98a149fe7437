#pragma once
// Init_window_main: the controller of the main window, the sidebar "客户备注". It sets the
// window up, owns the customer workbook and the notes table's record view, and wires the
// buttons, the table and the foreground watcher's signals.

#include "codes/common/user_notice.h"
#include "codes/phrases/placeholders.h"
#include "codes/records/record_saver.h"
#include "codes/records/xlsxCaoZuo.h"
#include "codes/shell/contact_belonging.h"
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
#include <vector>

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

    // Fills the notes table with `record`; an empty record appends a row for `name` first.
    void loadInfo(const std::vector<xlsx::CellValue> &record, const QString &name);

public slots:
    // Shows the contact's row, appending one for a name not in the sheet.
    // `origin` is the conversation the name was read from (none: not read from a chat).
    void showContact(const QString &name, const ChatSighting &origin = {});
    // "保存修改": writes the shown row into the workbook and saves the file.
    void save();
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
    void setValueCell(int tableRow, const QString &text);
    // The texts of the table's value column; a cell never filled gives an empty text.
    QStringList tableValues() const;
    // Every row of the notes table as it stands, an edited label included, for placeholders.
    ShownNotes shownNotes() const;
    void tellAboutMovedWorkbook();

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
