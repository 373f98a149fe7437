#include "name_cleanup.h"

#include <QStringList>

namespace ocr {

QString cleanName(QString name)
{
    static const QStringList pieces = {QStringLiteral("[淘宝网会员]"), QStringLiteral("②"),
                                       QStringLiteral("[宝网会员]"),
                                       QStringLiteral("遍宝网会员]量")};
    for (const QString &piece : pieces)
        name.remove(piece);
    return name;
}

} // namespace ocr
