#include "words_result.h"

#include <QJsonArray>

namespace ocr {

QJsonObject wordsResult(const QStringList &lines)
{
    QJsonArray words;
    for (const QString &line : lines)
        words.append(QJsonObject{{"words", line}});
    return QJsonObject{{"words_result", words}, {"words_result_num", words.size()}};
}

} // namespace ocr
