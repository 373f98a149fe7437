#pragma once
// Turns a captured name strip into the picture the line recognizer reads best: grey, dark
// text on a white ground (dark themes inverted), cropped tight around the text and scaled
// so the text stands a fixed height, with a white margin.

#include <QImage>
#include <optional>

namespace ocr {

// Format_Grayscale8; nullopt when the strip holds no text (a blank ground).
std::optional<QImage> prepareStrip(const QImage &strip);

} // namespace ocr
