#include "codes/shell/code_ui_main.h"
#include "codes/shell/style_sheet.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(true);

    auto *window = new QMainWindow; // deletes itself when closed
    Ui_MainWindow ui;
    ui.setupUi(window);
    Init_window_main controller(window, &ui);

    window->setStyleSheet(loadStyleSheet());
    window->show();
    return app.exec();
}
