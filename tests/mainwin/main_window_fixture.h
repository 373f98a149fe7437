#pragma once
// The main window as the program builds it, in a temporary working directory that holds a
// copy of one of the test workbooks, on the fake desktop.

#include "codes/shell/code_ui_main.h"
#include "platform/fake/fake_desktop.h"

#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <ostream>

class MainWindowFixture {
public:
    // `workbook`: a file in the test data folder copied to datas/客户信息.xlsx, or empty for
    // a working directory without a folder "datas".
    explicit MainWindowFixture(const QString &workbook = {});
    ~MainWindowFixture();

    // Builds the window and its controller, as the program's start does.
    Init_window_main &start();

    QString workbookPath() const;
    QTableWidget *table() const { return ui.tabw_main; }
    QStringList labels() const { return column(0); }
    QStringList values() const { return column(1); }
    // Types `text` into the value cell of table row `row`, as the user would.
    void edit(int row, const QString &text);
    // The message boxes now open over the main window.
    QStringList alerts() const;
    // The short remark shown over the window, empty when none is visible.
    QString remark() const;
    // The line above the notes table saying its contact is not the chat's in front.
    QString notInFrontLine() const;

    QTemporaryDir dir;
    platform::FakeDesktop desktop;
    Ui_MainWindow ui;
    QPointer<QMainWindow> window;
    std::unique_ptr<Init_window_main> controller;
    QStringList printed;

private:
    // Texts of one table column; a cell never filled gives "<none>".
    QStringList column(int c) const;

    QString previousDirectory;
};

// The test data folder.
QString testData(const QString &name);

// Readable texts in failure messages.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
