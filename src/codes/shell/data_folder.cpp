#include "codes/shell/data_folder.h"

#include "codes/common/console.h"

#include <QCoreApplication>
#include <QDir>

void enterDataFolder()
{
#ifdef Q_OS_WIN
    const QString own = QCoreApplication::applicationDirPath();
    if (!QDir::setCurrent(own))
        printLine(
            QStringLiteral("无法进入程序所在的文件夹 %1，数据文件将在 %2 中查找")
                .arg(QDir::toNativeSeparators(own), QDir::toNativeSeparators(QDir::currentPath())));
#endif
}
