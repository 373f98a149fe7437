#pragma once
#include <QString>
namespace team {
// Provisional: replaced by the records' shared name key.
inline QString nameKey(const QString &name)
{
    QString key;
    for (QChar c : name.normalized(QString::NormalizationForm_KC)) {
        if (c.isSpace())
            continue;
        if (c == QChar(0x00B7) || c == QChar(0x2022) || c == QChar(0x2027) || c == QChar(0x30FB))
            c = QChar(0x00B7);
        if (c == QChar('-') || c == QChar(0x2010) || c == QChar(0x2011) || c == QChar(0x2012) ||
            c == QChar(0x2013) || c == QChar(0x2014) || c == QChar(0x2212))
            c = QChar('-');
        key.append(c);
    }
    return key;
}
} // namespace team
