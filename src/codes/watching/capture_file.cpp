#include "codes/watching/capture_file.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <cstdio>

#ifdef _WIN32
#include <windows.h>
#endif

namespace capture {

namespace {

bool renameOver(const QString &from, const QString &to)
{
#ifdef _WIN32
    return MoveFileExW(reinterpret_cast<const wchar_t *>(from.utf16()),
                       reinterpret_cast<const wchar_t *>(to.utf16()),
                       MOVEFILE_REPLACE_EXISTING) != 0;
#else
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
#endif
}

} // namespace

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

bool replaceFile(const QString &path, const QByteArray &bytes)
{
    // A rewrite every pass: no sync to disk, the file only has to be whole when read back.
    const QString temporary = path + QStringLiteral(".part");
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    if (!written || !renameOver(temporary, path)) {
        QFile::remove(temporary);
        return false;
    }
    return true;
}

std::optional<QByteArray> readWholeFile(const QString &path, QString &error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot open %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFile::NoError) {
        error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    return bytes;
}

} // namespace capture
