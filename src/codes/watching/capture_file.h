#pragma once
// The capture file of the name strip: PNG-encoded pixels, written whole and read back.

#include "platform/desktop.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace capture {

// PNG bytes of the pixels; empty when the buffer holds no pixels.
QByteArray encodePng(const platform::PixelBuffer &buffer);

// Encodes captures of the name strip, reusing the last PNG while the pixels stand still:
// encoding is most of a pass's cost, and the strip rarely changes.
class StripEncoder {
public:
    const QByteArray &encode(const platform::PixelBuffer &buffer);

private:
    platform::PixelBuffer lastPixels_;
    QByteArray lastPng_;
};

// A PNG of a name strip is a few KB; a bigger capture file is not one.
constexpr std::uint64_t kMaxCaptureFileBytes = 16u << 20;

} // namespace capture
