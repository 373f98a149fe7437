#pragma once
// A phrase window opened the way the program opens it, beside a main window, in a private
// working directory (so "datas/..." are real files of this test), on a fake desktop.

#include "codes/phrases/code_ui_kjy.h"
#include "file_bytes.h"
#include "platform/fake/fake_desktop.h"
#include "ui_kjy.h"
#include "ui_main.h"

#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QMainWindow>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class PhraseWindowTest : public testing::Test {
protected:
    const QString phrasePath = QStringLiteral("datas/快捷语.txt");
    const QString settingsPath = QStringLiteral("datas/changed.json");

    PhraseWindowTest() : original(QDir::currentPath())
    {
        QDir::setCurrent(dir.path());
        QDir().mkdir(QStringLiteral("datas"));
        ui_main.setupUi(&mainWindow);
        mainWindow.setGeometry(300, 40, 228, 500);
    }
    ~PhraseWindowTest() override { QDir::setCurrent(original); }

    std::unique_ptr<Init_ui_kjy> open(QTextCodec *codec = nullptr,
                                      Pause pause = pauseKeepingEventsFlowing)
    {
        auto frame = std::make_unique<QFrame>();
        auto form = std::make_unique<Ui_Form>();
        form->setupUi(frame.get());
        auto controller = std::make_unique<Init_ui_kjy>(
            std::move(frame), std::move(form), &mainWindow,
            PhraseWindowServices{desktop, std::move(pause), codec, [this] { return shownOrigin; },
                                 [this] { return shownNotes; }});
        controller->window->show();
        return controller;
    }

    // The column-0 texts, "<unfilled>" for a cell never filled.
    static QStringList rows(const Init_ui_kjy &kjy)
    {
        QStringList texts;
        for (int row = 0; row < kjy.ui->tabw_kjy->rowCount(); ++row) {
            const QTableWidgetItem *cell = kjy.ui->tabw_kjy->item(row, 0);
            texts << (cell ? cell->text() : QStringLiteral("<unfilled>"));
        }
        return texts;
    }
    // As the cell editor does when the user types into a cell.
    static void type(Init_ui_kjy &kjy, int row, const QString &text)
    {
        QAbstractItemModel *model = kjy.ui->tabw_kjy->model();
        ASSERT_TRUE(model->setData(model->index(row, 0), text));
    }
    // The short message shown in the window, empty when none is shown.
    static QString notice(const Init_ui_kjy &kjy)
    {
        const auto *label = kjy.window->findChild<QLabel *>(QStringLiteral("noteOverlay"));
        return label && label->isVisible() ? label->text() : QString();
    }
    // The line that stays at the top of the window, empty when none is shown.
    static QString statusLine(const Init_ui_kjy &kjy)
    {
        const auto *label = kjy.window->findChild<QLabel *>(QStringLiteral("phraseFileStatus"));
        return label && label->isVisible() ? label->text() : QString();
    }

    QTemporaryDir dir;
    QString original;
    QMainWindow mainWindow;
    Ui_MainWindow ui_main;
    platform::FakeDesktop desktop;
    // The conversation the notes table's contact was read from, and its rows.
    ChatSighting shownOrigin;
    ShownNotes shownNotes;
};
