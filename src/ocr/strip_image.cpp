#include "strip_image.h"

#include <algorithm>
#include <array>

namespace ocr {

namespace {

// Text is scaled to stand about this many pixels high, the recognizer's sweet spot, but
// never less than 2x nor more than 4x: a flat name ("一一") must not turn into a wall.
constexpr double kTextHeight = 30;
constexpr double kMinScale = 2;
constexpr double kMaxScale = 4;
constexpr int kMargin = 12;
// A pixel this far from the ground's grey counts as ink.
constexpr int kInkContrast = 48;

int groundGrey(const QImage &grey)
{
    std::array<int, 256> histogram{};
    for (int y = 0; y < grey.height(); ++y) {
        const uchar *row = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            ++histogram[row[x]];
    }
    return int(std::max_element(histogram.begin(), histogram.end()) - histogram.begin());
}

QRect inkBounds(const QImage &grey, int ground)
{
    int left = grey.width(), right = -1, top = grey.height(), bottom = -1;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar *row = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x) {
            if (ground - row[x] < kInkContrast)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0)
        return {};
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// Stretches the grey values so the ground becomes white and the darkest ink black.
void stretchContrast(QImage &grey, int ground)
{
    int darkest = 255;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar *row = grey.constScanLine(y);
        darkest = std::min<int>(darkest, *std::min_element(row, row + grey.width()));
    }
    const int span = std::max(1, ground - darkest);
    for (int y = 0; y < grey.height(); ++y) {
        uchar *row = grey.scanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            row[x] = uchar(std::clamp((row[x] - darkest) * 255 / span, 0, 255));
    }
}

// The grey strip, dark text on a light ground, with the ground's grey; nullopt for no picture.
std::optional<QImage> greyStrip(const QImage &strip, int *ground)
{
    if (strip.isNull())
        return std::nullopt;
    QImage grey = strip.convertToFormat(QImage::Format_Grayscale8);
    *ground = groundGrey(grey);
    if (*ground < 128) {
        grey.invertPixels();
        *ground = 255 - *ground;
    }
    return grey;
}

QImage cropAround(const QImage &grey, int ground, const QRect &ink, int padding)
{
    // Beyond the strip's edge lies more ground.
    QImage text(ink.width() + 2 * padding, ink.height() + 2 * padding, QImage::Format_Grayscale8);
    text.fill(ground);
    const QRect inside = ink.adjusted(-padding, -padding, padding, padding) & grey.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        std::copy_n(grey.constScanLine(y) + inside.left(), inside.width(),
                    text.scanLine(y - ink.top() + padding) + inside.left() - ink.left() + padding);
    stretchContrast(text, ground);
    return text;
}

// The text cropped with the padding `paddingFor` gives for the text's height.
template <typename Padding>
std::optional<QImage> cropTextWith(const QImage &strip, Padding paddingFor)
{
    int ground = 0;
    const std::optional<QImage> grey = greyStrip(strip, &ground);
    if (!grey)
        return std::nullopt;
    const QRect ink = inkBounds(*grey, ground);
    if (ink.isEmpty())
        return std::nullopt;
    return cropAround(*grey, ground, ink, paddingFor(ink.height()));
}

} // namespace

std::optional<QImage> cropText(const QImage &strip, int padding)
{
    return cropTextWith(strip, [padding](int) { return padding; });
}

std::optional<QImage> cropTextWithMargin(const QImage &strip, double margin)
{
    return cropTextWith(strip,
                        [margin](int height) { return std::max(1, int(margin * height + 0.5)); });
}

std::optional<QImage> prepareStrip(const QImage &strip)
{
    std::optional<QImage> text = cropText(strip, 1);
    if (!text)
        return std::nullopt;
    const double scale = std::clamp(kTextHeight / text->height(), kMinScale, kMaxScale);
    const QImage scaled =
        text->scaled(int(text->width() * scale + 0.5), int(text->height() * scale + 0.5),
                     Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_Grayscale8); // smooth scaling widens the format

    QImage framed(scaled.width() + 2 * kMargin, scaled.height() + 2 * kMargin,
                  QImage::Format_Grayscale8);
    framed.fill(255);
    for (int y = 0; y < scaled.height(); ++y)
        std::copy_n(scaled.constScanLine(y), scaled.width(),
                    framed.scanLine(y + kMargin) + kMargin);
    return framed;
}

} // namespace ocr
