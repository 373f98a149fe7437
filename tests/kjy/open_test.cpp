// "快捷语句" on the main window: each press replaces the phrase window, and the handle the
// watcher reads always names the window now open.
#include "codes/phrases/code_ui_kjy.h"
#include "codes/shell/style_sheet.h"
#include "main_window_fixture.h"

#include <QApplication>
#include <QFrame>
#include <QPointer>
#include <gtest/gtest.h>

namespace {

int windowsTitled(const QString &title)
{
    int count = 0;
    for (const QWidget *widget : QApplication::topLevelWidgets())
        count += widget->windowTitle() == title;
    return count;
}

} // namespace

TEST(OpenPhraseWindow, PressingTwiceLeavesOnlyTheSecondWindowAndItsHandle)
{
    MainWindowFixture f;
    Init_window_main *main = &f.start();
    platform::FakeDesktop &desktop = f.desktop;
    Ui_MainWindow &ui = f.ui;
    // The watcher clears the phrase-window handle as it begins; let it begin first (it
    // starts once the event loop runs).
    desktop.setForeground(main->windowHwind);
    QCoreApplication::processEvents();
    ASSERT_TRUE(desktop.waitForEvents([](const auto &events) { return !events.empty(); },
                                      std::chrono::seconds(10)));
    EXPECT_FALSE(main->init_ui_kjyj);

    ui.bt_kjyj->click();
    ASSERT_TRUE(main->init_ui_kjyj);
    const QPointer<QFrame> first = main->init_ui_kjyj->window.get();
    EXPECT_EQ(main->hwnd_kjyj, first->winId());

    ui.bt_kjyj->click();
    EXPECT_TRUE(first.isNull()) << "the first window is destroyed";
    ASSERT_TRUE(main->init_ui_kjyj);
    QFrame *second = main->init_ui_kjyj->window.get();
    EXPECT_EQ(windowsTitled("快捷语句"), 1);
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(main->hwnd_kjyj, second->winId());
    // No qss/main.qss in this working directory: the built-in style serves.
    EXPECT_EQ(second->styleSheet(), builtInStyleSheet());

    delete f.window.data();
    f.controller.reset();
    EXPECT_EQ(windowsTitled("快捷语句"), 0);
}
