#include "main_window_fixture.h"

#include "codes/common/console.h"
#include "ocr/unavailable_engine.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <gtest/gtest.h>

QString testData(const QString &name)
{
    return QString::fromLocal8Bit(qgetenv("CN_TEST_DATA")) + QLatin1Char('/') + name;
}

MainWindowFixture::MainWindowFixture(const QString &workbook)
    : previousDirectory(QDir::currentPath())
{
    if (!workbook.isEmpty()) {
        QDir(dir.path()).mkpath(QStringLiteral("datas"));
        EXPECT_TRUE(QFile::copy(testData(workbook), workbookPath())) << workbook.toStdString();
        QFile::setPermissions(workbookPath(), QFile::ReadOwner | QFile::WriteOwner);
    }
    QDir::setCurrent(dir.path());
    setPrintSink([this](const QString &line) { printed << line; });
}

MainWindowFixture::~MainWindowFixture()
{
    delete window.data();
    controller.reset();
    setPrintSink({});
    QDir::setCurrent(previousDirectory);
}

Init_window_main &MainWindowFixture::start()
{
    window = new QMainWindow;
    ui.setupUi(window);
    MainServices services;
    services.desktop = &desktop;
    services.engine =
        std::make_shared<ocr::UnavailableEngine>(QStringLiteral("no recognizer in tests"));
    controller = std::make_unique<Init_window_main>(window, &ui, services);
    return *controller;
}

QString MainWindowFixture::workbookPath() const
{
    return dir.filePath(QStringLiteral("datas/客户信息.xlsx"));
}

void MainWindowFixture::edit(int row, const QString &text)
{
    QTableWidgetItem *item = ui.tabw_main->item(row, 1);
    if (item)
        item->setText(text);
    else
        ui.tabw_main->setItem(row, 1, new QTableWidgetItem(text));
}

QStringList MainWindowFixture::alerts() const
{
    QStringList texts;
    if (window) {
        for (const QMessageBox *box : window->findChildren<QMessageBox *>())
            texts << box->text();
    }
    return texts;
}

QString MainWindowFixture::remark() const
{
    const QLabel *label =
        window ? window->findChild<QLabel *>(QStringLiteral("noteOverlay")) : nullptr;
    return label && !label->isHidden() ? label->text() : QString();
}

QString MainWindowFixture::notInFrontLine() const
{
    const QLabel *label =
        window ? window->findChild<QLabel *>(QStringLiteral("contactNotInFront")) : nullptr;
    return label && !label->isHidden() ? label->text() : QString();
}

QStringList MainWindowFixture::column(int c) const
{
    QStringList texts;
    for (int r = 0; r < ui.tabw_main->rowCount(); ++r) {
        const QTableWidgetItem *item = ui.tabw_main->item(r, c);
        texts << (item ? item->text() : QStringLiteral("<none>"));
    }
    return texts;
}
