#pragma once
// Turns a captured name strip into the picture a line recognizer reads best: grey, dark
// text on a white ground (dark themes inverted), cropped tight around the text.

#include <QImage>
#include <optional>

namespace ocr {

// The text alone, dark on white, with `padding` pixels of ground around it:
// Format_Grayscale8; nullopt when the strip holds no text (a blank ground).
std::optional<QImage> cropText(const QImage &strip, int padding);
// The same with a ground margin of `margin` times the text's height (at least 1 pixel).
std::optional<QImage> cropTextWithMargin(const QImage &strip, double margin);

// The text cropped, scaled and framed for Tesseract.
std::optional<QImage> prepareStrip(const QImage &strip);

} // namespace ocr
