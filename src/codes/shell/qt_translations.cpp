#include "codes/shell/qt_translations.h"

#include "codes/common/console.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

void installQtChinese(QCoreApplication &app)
{
    const QString name = QStringLiteral("qtbase_zh_CN");
    const QStringList folders = {QCoreApplication::applicationDirPath() + "/translations",
                                 QLibraryInfo::location(QLibraryInfo::TranslationsPath)};
    auto *translator = new QTranslator(&app);
    for (const QString &folder : folders) {
        if (translator->load(name, folder)) {
            app.installTranslator(translator);
            return;
        }
    }
    delete translator;
    printLine(QStringLiteral("没有找到 Qt 的中文翻译 %1.qm（在 %2 中），标准按钮显示英文")
                  .arg(name, QDir::toNativeSeparators(folders.join(QStringLiteral("、")))));
}
