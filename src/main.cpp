#include "codes/common/console.h"
#include "codes/common/window_look.h"
#include "codes/shell/code_ui_main.h"
#include "codes/shell/data_folder.h"
#include "codes/shell/qt_translations.h"
#include "codes/shell/single_instance.h"
#include "codes/shell/style_sheet.h"

#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QStyle>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(true);
    // The style sheet draws a light look of its own; a dark system palette would show through
    // wherever it sets no colour (a dialog's background, a check box) and put dark on dark.
    QApplication::setPalette(QApplication::style()->standardPalette());
    app.installEventFilter(new PlaceholderHints(&app));
    enterDataFolder();
    installQtChinese(app);

    SingleInstance instance(QDir::currentPath());
    if (!instance.claim()) {
        printLine(instance.askRunningCopyToShow()
                      ? QStringLiteral("客户备注已在运行：已让它显示侧边栏，这次启动退出")
                      : QStringLiteral("客户备注已在运行，但联系不上它；这次启动退出"));
        return 0;
    }

    auto *window = new QMainWindow; // deletes itself when closed
    Ui_MainWindow ui;
    ui.setupUi(window);
    Init_window_main controller(window, &ui);
    QObject::connect(&instance, &SingleInstance::anotherCopyStarted, &controller,
                     &Init_window_main::showAsStartedAgain);

    window->setStyleSheet(loadStyleSheet(controller.displayDpi));
    window->show();
    return app.exec();
}
