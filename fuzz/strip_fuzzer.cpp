// Preparing a captured strip for the recognizers, on pictures of any size, format and
// content: the first bytes give width, height and format, the rest the pixels.
#include "finding.h"
#include "ocr/strip_image.h"

#include <QImage>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4)
        return 0;
    const int width = data[0] + 1, height = data[1] % 96 + 1;
    const QImage::Format formats[] = {QImage::Format_RGB32, QImage::Format_ARGB32,
                                      QImage::Format_Grayscale8, QImage::Format_RGB888,
                                      QImage::Format_Mono};
    QImage strip(width, height, formats[data[2] % 5]);
    const uint8_t *pixels = data + 3;
    const size_t count = size - 3;
    for (int y = 0; y < height; ++y) {
        uchar *line = strip.scanLine(y);
        for (int i = 0; i < strip.bytesPerLine(); ++i)
            line[i] = pixels[size_t(y * strip.bytesPerLine() + i) % count];
    }
    if (const std::optional<QImage> text = ocr::cropText(strip, 2)) {
        fuzz::require(text->format() == QImage::Format_Grayscale8, "the text is grey");
        fuzz::require(text->width() <= width + 4 && text->height() <= height + 4,
                      "the text fits in the strip and its padding");
    }
    if (const std::optional<QImage> prepared = ocr::prepareStrip(strip))
        fuzz::require(!prepared->isNull(), "a prepared strip is a picture");
    return 0;
}
