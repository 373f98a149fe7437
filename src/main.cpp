#include "codes/common/console.h"
#include "codes/shell/code_ui_main.h"
#include "codes/shell/data_folder.h"
#include "codes/shell/qt_translations.h"
#include "codes/shell/single_instance.h"
#include "codes/shell/style_sheet.h"

#include <QApplication>
#include <QDir>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(true);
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

    window->setStyleSheet(loadStyleSheet());
    window->show();
    return app.exec();
}
