#pragma once
// Pieces that chat applications draw around a contact's name (AliWangWang's member badge,
// a circled digit) and that recognition reads as part of it.

#include <QString>

namespace ocr {

// Removes every occurrence of each piece, in a fixed order.
QString cleanName(QString name);

} // namespace ocr
