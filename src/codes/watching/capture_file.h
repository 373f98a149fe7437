#pragma once
// The capture file of the name strip: PNG-encoded pixels written whole, then read back.

#include "platform/desktop.h"

#include <QByteArray>
#include <QString>
#include <optional>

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

// Replaces the file with the bytes through a temporary file beside it, so a reader never sees
// half a file; on failure the old file stays as it was. Returns whether the file was replaced.
bool replaceFile(const QString &path, const QByteArray &bytes);

// The whole file, or nullopt with the reason in `error`.
std::optional<QByteArray> readWholeFile(const QString &path, QString &error);

} // namespace capture
