#include "codes/watching/capture_file.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

namespace capture {

QByteArray encodePng(const platform::PixelBuffer &buffer)
{
    if (buffer.width <= 0 || buffer.height <= 0 ||
        buffer.pixels.size() < std::size_t(buffer.width) * std::size_t(buffer.height))
        return {};
    // The pixels are opaque 0xAARRGGBB words, which is QImage's RGB32 layout.
    const QImage image(reinterpret_cast<const uchar *>(buffer.pixels.data()), buffer.width,
                       buffer.height, buffer.width * 4, QImage::Format_RGB32);
    QByteArray png;
    QBuffer device(&png);
    device.open(QIODevice::WriteOnly);
    QImageWriter writer(&device, "png");
    if (!writer.write(image))
        return {};
    return png;
}

const QByteArray &StripEncoder::encode(const platform::PixelBuffer &buffer)
{
    if (lastPng_.isEmpty() || buffer.width != lastPixels_.width ||
        buffer.height != lastPixels_.height || buffer.pixels != lastPixels_.pixels) {
        lastPng_ = encodePng(buffer);
        lastPixels_ = buffer;
    }
    return lastPng_;
}

} // namespace capture
