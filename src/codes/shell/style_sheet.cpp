#include "codes/shell/style_sheet.h"

#include "codes/common/console.h"
#include "codes/common/whole_file_qt.h"

#include <QFile>
#include <QRegularExpression>

namespace {
const char *const kStyleSheetPath = "qss/main.qss";
const char *const kBuiltInPath = ":/qss/main.qss";
// A style sheet is a few KB of text.
constexpr std::uint64_t kMaxStyleSheetBytes = 4u << 20;
} // namespace

// The style sheet is a text file in the system's ANSI code page.
QString builtInStyleSheet()
{
    // The resource lives in a static library: register it before the first use.
    Q_INIT_RESOURCE(builtin_defaults);
    QFile file(kBuiltInPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(file.readAll());
}

QString loadStyleSheet(int dpi)
{
    const cn::Result<QByteArray> file =
        wholefile::readFile(QLatin1String(kStyleSheetPath), kMaxStyleSheetBytes);
    if (file)
        return scaledStyleSheet(QString::fromLocal8Bit(*file), dpi);
    printLine(QStringLiteral("%1 无法读取：%2；改用内置样式")
                  .arg(QLatin1String(kStyleSheetPath), cn::messageOf(file.status())));
    return scaledStyleSheet(builtInStyleSheet(), dpi);
}

QString scaledStyleSheet(const QString &sheet, int dpi)
{
    if (dpi == 96)
        return sheet;
    // A number right before "px" that is not the tail of a longer word (as in "#12px").
    static const QRegularExpression length(QStringLiteral("(?<![\\w.#-])(\\d+(?:\\.\\d+)?)px\\b"));
    QString scaled;
    int last = 0;
    for (auto matches = length.globalMatch(sheet); matches.hasNext();) {
        const QRegularExpressionMatch m = matches.next();
        scaled += sheet.mid(last, m.capturedStart() - last);
        scaled +=
            QString::number(qRound(m.captured(1).toDouble() * dpi / 96)) + QLatin1String("px");
        last = m.capturedEnd();
    }
    return scaled + sheet.mid(last);
}
