// The picture object's Qt side: QImage views and copies, and drawing into a QPainter.
#include "platform/imagekit/CxImage.h"

#include <QImage>
#include <QPainter>
#include <QRect>

#include <cstring>

// The returned QImage shares this picture's pixel buffer without copying it. It stays usable only
// while that buffer lives. 24-bit data maps straight to BGR888. 8-bit data gets an opaque
// 256-entry colour table built from the palette.
QImage CxImage::GetQImageView() const
{
    if (!IsValid())
        return {};
    if (bpp_ == 24)
        return QImage(pixels_.get(), width_, height_, qsizetype(stride_), QImage::Format_BGR888);
    QImage view(pixels_.get(), width_, height_, qsizetype(stride_), QImage::Format_Indexed8);
    QList<QRgb> colors(256);
    for (int i = 0; i < 256; ++i)
        colors[i] = qRgb(palette_[i].red, palette_[i].green, palette_[i].blue);
    view.setColorTable(colors);
    return view;
}

QImage CxImage::ToQImage() const
{
    if (!IsValid())
        return {};
    // Without alpha, copy() detaches the result from the shared buffer.
    if (alpha_.empty())
        return GetQImageView().copy();
    QImage out(width_, height_, QImage::Format_ARGB32);
    for (int y = 0; y < height_; ++y) {
        const std::uint8_t* row = GetRow(y);
        // The alpha plane holds one byte per pixel, width_ bytes per row, with no stride padding.
        const std::uint8_t* a = alpha_.data() + std::size_t(y) * width_;
        auto* o = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < width_; ++x) {
            if (bpp_ == 24)
                o[x] = qRgba(row[3 * x + 2], row[3 * x + 1], row[3 * x], a[x]);
            else {
                const CxRgbQuad& c = palette_[row[x]];
                o[x] = qRgba(c.red, c.green, c.blue, a[x]);
            }
        }
    }
    return out;
}

// Indexed8 and Grayscale8 images keep one byte per pixel. A Grayscale8 image sets no palette here,
// so it keeps whichever palette Create gave. Rows are copied one at a time because QImage scan
// lines can be padded.
bool CxImage::CreateFromQImage(const QImage& image)
{
    if (image.isNull())
        return Fail("The bitmap is empty.");
    CxImage result;
    if (image.format() == QImage::Format_Indexed8 || image.format() == QImage::Format_Grayscale8) {
        if (!result.Create(image.width(), image.height(), 8))
            return Fail(result.GetLastError());
        if (image.format() == QImage::Format_Indexed8) {
            const auto table = image.colorTable();
            std::vector<CxRgbQuad> colors;
            for (QRgb c : table)
                colors.push_back(
                    {std::uint8_t(qBlue(c)), std::uint8_t(qGreen(c)), std::uint8_t(qRed(c)), 0});
            result.SetPalette(colors);
        }
        for (int y = 0; y < image.height(); ++y)
            std::memcpy(result.GetRow(y), image.constScanLine(y), std::size_t(image.width()));
    } else {
        // Every other format goes through ARGB32. An alpha plane is made only when the source
        // format carries an alpha channel.
        const bool hasAlpha = image.hasAlphaChannel();
        const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
        if (!result.Create(image.width(), image.height(), 24))
            return Fail(result.GetLastError());
        if (hasAlpha)
            result.AlphaCreate();
        for (int y = 0; y < argb.height(); ++y) {
            const auto* in = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
            std::uint8_t* o = result.GetRow(y);
            std::uint8_t* a = hasAlpha
                ? result.AlphaGetPointer() + std::size_t(y) * result.GetWidth()
                : nullptr;
            for (int x = 0; x < argb.width(); ++x) {
                o[3 * x] = std::uint8_t(qBlue(in[x]));
                o[3 * x + 1] = std::uint8_t(qGreen(in[x]));
                o[3 * x + 2] = std::uint8_t(qRed(in[x]));
                if (a)
                    a[x] = std::uint8_t(qAlpha(in[x]));
            }
        }
    }
    // The new picture replaces this one only after it is complete, so any earlier failure leaves
    // this picture unchanged.
    Transfer(result);
    return true;
}

bool CxImage::Draw(QPainter* painter, const QRect& target, const QRect* clip, bool smooth) const
{
    return Draw(painter, target.x(), target.y(), target.width(), target.height(), clip, smooth);
}

// A negative width or height means the picture's own size. A zero width or height draws nothing
// but still succeeds.
bool CxImage::Draw(
    QPainter* painter, int x, int y, int cx, int cy, const QRect* clip, bool smooth) const
{
    if (!painter || !IsValid())
        return false;
    if (cx < 0)
        cx = width_;
    if (cy < 0)
        cy = height_;
    if (cx == 0 || cy == 0)
        return true;
    // save and restore keep the clip and the smoothing hint from lasting past this call on the
    // caller's painter.
    painter->save();
    if (clip)
        painter->setClipRect(*clip, Qt::IntersectClip);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    // With alpha, a blended ARGB copy is drawn. Without it, the zero-copy view is enough.
    const QImage source = alpha_.empty() ? GetQImageView() : ToQImage();
    painter->drawImage(QRect(x, y, cx, cy), source);
    painter->restore();
    return true;
}
