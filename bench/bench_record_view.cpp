// What the notes table costs beside QQ, whose title hands the contact's name over on every
// 0.3 s pass: the main window with a workbook of LABELS labels (default 200) and 2,000
// contacts, on the scripted desktop, offscreen. Usage: bench_record_view [LABELS]
// Prints:
//   show_unchanged_us  showing the contact already on screen again, nothing changed
//   show_other_us      showing another contact (a full refill of the table)
//   backlog_names      names the GUI thread still serves after it was held up for 3 s
//                      while QQ stayed in front (10 passes)
//   backlog_ms         how long serving them takes once QQ has left the front

#include "codes/common/console.h"
#include "codes/shell/code_ui_main.h"
#include "ocr/unavailable_engine.h"
#include "platform/fake/fake_desktop.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kContacts = 2000;

QString contactName(int i)
{
    return QStringLiteral("联系人%1").arg(i);
}

void writeWorkbook(const QString &path, int labels)
{
    KeHuGuanLi book(path);
    std::vector<std::string> row;
    for (int c = 1; c <= labels; ++c)
        row.push_back(c == 1 ? "微信" : "标签" + std::to_string(c));
    book.ws.appendRow(row);
    for (int i = 0; i < kContacts; ++i) {
        row.assign(std::size_t(labels), "值");
        row[0] = contactName(i).toStdString();
        book.ws.appendRow(row);
    }
    if (const cn::Status saved = book.save(); !saved) {
        std::fprintf(stderr, "%s\n", saved.error.c_str());
        std::exit(1);
    }
}

// Mean microseconds of up to `times` runs of `step`, fewer when they take over 5 s.
template <class Step> double meanMicroseconds(int times, Step &&step)
{
    QElapsedTimer timer;
    timer.start();
    int runs = 0;
    while (runs < times && (runs == 0 || timer.elapsed() < 5000))
        step(runs++);
    return double(timer.nsecsElapsed()) / 1000.0 / runs;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int labels = argc > 1 ? std::max(2, std::atoi(argv[1])) : 200;
    setPrintSink([](const QString &) {});

    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    QDir().mkpath(QStringLiteral("datas"));
    writeWorkbook(QStringLiteral("datas/客户信息.xlsx"), labels);

    platform::FakeDesktop desktop;
    auto *window = new QMainWindow;
    Ui_MainWindow ui;
    ui.setupUi(window);
    MainServices services;
    services.desktop = &desktop;
    services.engine = std::make_shared<ocr::UnavailableEngine>(QStringLiteral("none"));
    Init_window_main controller(window, &ui, services);
    window->show();

    const QString shown = contactName(100);
    controller.showContact(shown);
    const double unchanged = meanMicroseconds(1000, [&](int) { controller.showContact(shown); });
    const double other = meanMicroseconds(
        20, [&](int i) { controller.showContact(contactName(i % 2 ? 100 : 101)); });
    std::printf("show_unchanged_us %.1f us\n", unchanged);
    std::printf("show_other_us %.1f us\n", other);

    // The watcher beside QQ while the GUI thread is held up, then QQ leaves the front.
    int served = 0;
    QObject::connect(controller.move_sg.get(), &MySignal::name_sg, &app, [&] { ++served; });
    // Handles of their own: the offscreen platform numbers its windows from 1 as well.
    const platform::WindowHandle qq = desktop.addWindow(
        {shown.toStdString(), {"TXGuiFoundation"}, {100, 50, 800, 600}, {}}, 0x5001);
    const platform::WindowHandle editor =
        desktop.addWindow({"记事本", {"Notepad"}, {900, 50, 400, 300}, {}}, 0x5002);
    QCoreApplication::processEvents(); // starts the watcher
    desktop.setForeground(qq);
    QThread::msleep(3000);
    desktop.setForeground(editor);
    QThread::msleep(400); // a pass sees the editor: no more names
    served = 0;
    QElapsedTimer timer;
    timer.start();
    QCoreApplication::processEvents();
    std::printf("backlog_names %d names\n", served);
    std::printf("backlog_ms %.1f ms\n", double(timer.nsecsElapsed()) / 1e6);
    delete window;
    return 0;
}
