// Loading and painting the skin bitmaps, with a flat look for any bitmap that is missing.
#include "controls/SkinBitmap.h"

#include "platform/ui/ResourceFiles.h"

#include <QPainter>
#include <QRect>

namespace SkinBitmap {

QColor ToColor(COLORREF colour)
{
    // COLORREF keeps red in the low byte: Rgb(195, 205, 227) is 0x00E3CDC3 and comes back as
    // QColor(195, 205, 227).
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
        static_cast<int>((colour >> 16) & 0xFF));
}

QImage Load(UINT id)
{
    // Only the low 16 bits name a resource, so 0x10005 loads resource 5, and any id whose low half
    // is 0 gives a null image.
    const UINT resource = id & 0xFFFF;
    if (resource == 0)
        return {};
    return LoadBitmapResource(resource);
}

QImage LoadFile(const QString& fileName)
{
    return LoadImageFile(SkinPath(fileName));
}

QImage WithTransparentColour(const QImage& image, QRgb key)
{
    QImage result = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb opaqueKey = key | 0xFF000000u;
    for (int y = 0; y < result.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            // Forcing alpha to 0xFF on both sides compares only the colour, whatever alpha the key
            // or the pixel carried.
            if ((row[x] | 0xFF000000u) == opaqueKey)
                row[x] = 0;
        }
    }
    return result;
}

QImage WithMask(const QImage& image, const QImage& mask)
{
    QImage result = image.convertToFormat(QImage::Format_ARGB32);
    if (mask.isNull() || result.isNull())
        return result;
    // Scaled only when the sizes differ, with the default nearest-pixel sampling; RGB32 makes
    // every row readable as QRgb.
    const QImage scaledMask = mask.size() == result.size()
        ? mask.convertToFormat(QImage::Format_RGB32)
        : mask.scaled(result.size()).convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < result.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(result.scanLine(y));
        const auto* maskRow = reinterpret_cast<const QRgb*>(scaledMask.constScanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            if ((maskRow[x] & 0xFFFFFFu) == 0xFFFFFFu)
                row[x] = 0;
        }
    }
    return result;
}

void PaintFlatFace(QPainter& painter, const QRect& rect, FlatLook look)
{
    if (rect.isEmpty())
        return;
    QColor face(226, 231, 242);
    QColor border(120, 132, 160);
    QColor light(255, 255, 255);
    QColor dark(150, 160, 185);
    switch (look) {
    case FlatLook::Normal:
        break;
    case FlatLook::Hover:
        face = QColor(206, 222, 250);
        border = QColor(70, 110, 190);
        break;
    case FlatLook::Focus:
        border = QColor(70, 110, 190);
        break;
    case FlatLook::Pressed:
        face = QColor(150, 168, 205);
        border = QColor(60, 75, 115);
        // Pressed: the top and left edges take the normal dark shade and the bottom and right a
        // deeper one.
        std::swap(light, dark);
        dark = QColor(110, 125, 160);
        break;
    case FlatLook::Disabled:
        face = QColor(232, 232, 232);
        border = QColor(185, 185, 185);
        light = face;
        dark = face;
        break;
    }
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.fillRect(rect, face);
    // The bevel needs an inner rectangle at least one pixel across; smaller faces get only the
    // fill and the border.
    if (rect.width() > 2 && rect.height() > 2) {
        const QRect inner = rect.adjusted(1, 1, -1, -1);
        painter.setPen(light);
        painter.drawLine(inner.topLeft(), inner.topRight());
        painter.drawLine(inner.topLeft(), inner.bottomLeft());
        painter.setPen(dark);
        painter.drawLine(inner.bottomLeft(), inner.bottomRight());
        painter.drawLine(inner.topRight(), inner.bottomRight());
    }
    painter.setPen(border);
    painter.setBrush(Qt::NoBrush);
    // Shrinking by one keeps the one-pixel outline inside rect, since a stroked rectangle covers
    // width + 1 by height + 1 pixels.
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    painter.restore();
}

} // namespace SkinBitmap
