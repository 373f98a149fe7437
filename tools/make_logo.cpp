// Draws the program's icon and writes it as a Windows icon file with the sizes 16, 32, 48
// and 256 pixels: the small sizes as 32-bit bitmaps, 256 as PNG, as Windows expects.
// Usage: make-logo OUTPUT.ico   (the result is committed as resources/logo.ico)

#include "codes/common/whole_file_qt.h"

#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

namespace {

// A white speech bubble holding note lines on a blue rounded square, drawn on a 256 grid.
QImage drawLogo(int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 256.0, size / 256.0);

    QLinearGradient background(0, 0, 0, 256);
    background.setColorAt(0, QColor(0x2b, 0x84, 0xf0));
    background.setColorAt(1, QColor(0x15, 0x57, 0xb0));
    p.setPen(Qt::NoPen);
    p.setBrush(background);
    p.drawRoundedRect(QRectF(8, 8, 240, 240), 52, 52);

    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(38, 50, 180, 128), 30, 30);
    QPainterPath tail;
    tail.moveTo(70, 170);
    tail.lineTo(58, 214);
    tail.lineTo(118, 170);
    tail.closeSubpath();
    p.setBrush(Qt::white);
    p.drawPath(bubble.united(tail));

    // Fewer, thicker lines where pixels are scarce.
    const bool small = size <= 16;
    QPen line(QColor(0x1a, 0x73, 0xe8), small ? 26 : 16, Qt::SolidLine, Qt::RoundCap);
    p.setPen(line);
    if (small) {
        p.drawLine(QPointF(76, 96), QPointF(180, 96));
        p.drawLine(QPointF(76, 140), QPointF(148, 140));
    } else {
        p.drawLine(QPointF(74, 86), QPointF(182, 86));
        p.drawLine(QPointF(74, 114), QPointF(182, 114));
        p.drawLine(QPointF(74, 142), QPointF(146, 142));
    }
    // An accent dot: the note belongs to someone.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xff, 0xb3, 0x00));
    p.drawEllipse(QPointF(206, 192), small ? 34 : 28, small ? 34 : 28);
    return image;
}

// A 32-bit icon bitmap: BITMAPINFOHEADER with the height doubled, bottom-up BGRA rows, then
// the 1-bit AND mask (all zero: the alpha channel decides).
QByteArray bitmapEntry(const QImage &image)
{
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    const int size = image.width();
    const int maskRowBytes = ((size + 31) / 32) * 4;
    out << quint32(40) << qint32(size) << qint32(size * 2) << quint16(1) << quint16(32)
        << quint32(0) << quint32(size * size * 4 + maskRowBytes * size) << qint32(0) << qint32(0)
        << quint32(0) << quint32(0);
    for (int y = size - 1; y >= 0; --y) {
        for (int x = 0; x < size; ++x) {
            const QRgb c = image.pixel(x, y);
            out << quint8(qBlue(c)) << quint8(qGreen(c)) << quint8(qRed(c)) << quint8(qAlpha(c));
        }
    }
    for (int i = 0; i < maskRowBytes * size; ++i)
        out << quint8(0);
    return data;
}

QByteArray pngEntry(const QImage &image)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
}

QByteArray iconFile(const QList<int> &sizes)
{
    QList<QByteArray> entries;
    for (int size : sizes) {
        const QImage image = drawLogo(size);
        entries << (size >= 256 ? pngEntry(image) : bitmapEntry(image));
    }
    QByteArray file;
    QDataStream out(&file, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << quint16(0) << quint16(1) << quint16(sizes.size());
    quint32 offset = 6 + 16 * quint32(sizes.size());
    for (int i = 0; i < sizes.size(); ++i) {
        const quint8 side = sizes[i] >= 256 ? 0 : quint8(sizes[i]); // 0 stands for 256
        out << side << side << quint8(0) << quint8(0) << quint16(1) << quint16(32)
            << quint32(entries[i].size()) << offset;
        offset += quint32(entries[i].size());
    }
    for (const QByteArray &entry : entries)
        out.writeRawData(entry.constData(), entry.size());
    return file;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-logo OUTPUT.ico\n");
        return 2;
    }
    const cn::Status written = wholefile::replaceFile(
        QString::fromLocal8Bit(argv[1]), iconFile({16, 32, 48, 256}), wholefile::Sync::ToDisk);
    if (!written) {
        std::fprintf(stderr, "make-logo: %s\n", written.message.c_str());
        return 1;
    }
    return 0;
}
