#pragma once
// The recognition result shape both engines return:
// {"words_result": [{"words": "..."}, ...], "words_result_num": N}.

#include <QJsonObject>
#include <QStringList>

namespace ocr {

QJsonObject wordsResult(const QStringList &lines);

} // namespace ocr
