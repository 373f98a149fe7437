#include "codes/shell/style_sheet.h"

#include "codes/common/console.h"

#include <QFile>

namespace {
const char *const kStyleSheetPath = "qss/main.qss";
const char *const kBuiltInPath = ":/qss/main.qss";

// The style sheet is a text file in the system's ANSI code page.
bool readText(QFile &file, QString *text)
{
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    *text = QString::fromLocal8Bit(bytes);
    return true;
}
} // namespace

QString builtInStyleSheet()
{
    // The resource lives in a static library: register it before the first use.
    Q_INIT_RESOURCE(builtin_defaults);
    QFile file(kBuiltInPath);
    QString text;
    readText(file, &text);
    return text;
}

QString loadStyleSheet()
{
    QFile file(kStyleSheetPath);
    QString text;
    if (readText(file, &text))
        return text;
    printLine(QStringLiteral("%1 无法读取：%2；改用内置样式")
                  .arg(QLatin1String(kStyleSheetPath), file.errorString()));
    return builtInStyleSheet();
}
