// Thumbnail cells.
#include "browse/ThumbnailRenderer.h"

#include "browse/ImageExtension.h"
#include "browse/PathText.h"
#include "browse/ThumbnailGeometry.h"
#include "platform/ui/ResourceFiles.h"
#include "platform/video/AviProbe.h"

#include <QPainter>

namespace {

// White fills the blank cell and the hole punches of the film strip; the holes are painted after
// the bands so that they show through them.
const QColor kWhite(255, 255, 255);
// Grey draws the one-pixel frame around every cell and fills the area around a fitted picture.
const QColor kGrey(149, 149, 149);
const QColor kBand(44, 44, 44);

QRect ToQRect(const browse::CellRect& r)
{
    return QRect(r.left, r.top, r.Width(), r.Height());
}

// A blank cell is Format_RGB32 filled white; every renderer here starts from one, so all cells
// share that format.
QImage BlankCell(int w, int h)
{
    QImage cell(w, h, QImage::Format_RGB32);
    cell.fill(kWhite);
    return cell;
}

void DrawFrame(QImage& cell)
{
    QPainter painter(&cell);
    painter.setPen(kGrey);
    painter.setBrush(Qt::NoBrush);
    // The rectangle is one pixel smaller in each direction because Qt draws an outlined rectangle
    // one pixel wider and taller than the size it is given; this keeps the frame inside the image.
    painter.drawRect(0, 0, cell.width() - 1, cell.height() - 1);
}

// The picture fitted, reduced by nearest pixel and drawn on grey three pixels low.
QImage PictureCell(CxImage& picture, int w, int h)
{
    QImage cell = BlankCell(w, h);
    {
        QPainter painter(&cell);
        painter.fillRect(0, 0, w, h, kGrey);
        browse::CellRect fit
            = browse::FitImageInCell(picture.GetWidth(), picture.GetHeight(), w, h);
        // An empty placeholder, or a picture with no pixels, yields an empty fit, so the cell
        // stays grey and framed.
        if (fit.Width() > 0 && fit.Height() > 0) {
            CxImage reduced;
            // If the resample fails, the grey cell is returned without a picture.
            if (picture.Resample(fit.Width(), fit.Height(), CxImage::kResampleNearest, &reduced)) {
                // Both edges move together, so the fitted size is kept and only the position moves
                // down.
                fit.top += browse::kPictureDrop;
                fit.bottom += browse::kPictureDrop;
                reduced.Draw(&painter, ToQRect(fit));
            }
        }
    }
    DrawFrame(cell);
    return cell;
}

CxImage LoadSkinPicture(const QString& path)
{
    CxImage picture;
    // Any load failure leaves the picture empty, and the fit check in PictureCell then turns it
    // into a grey cell.
    picture.Load(ToPath(path), ImageFormat::Bmp);
    return picture;
}

} // namespace

ThumbnailPlaceholders ThumbnailPlaceholders::LoadFromSkin()
{
    ThumbnailPlaceholders placeholders;
    placeholders.raw = LoadSkinPicture(SkinPath(QStringLiteral("raw.bmp")));
    placeholders.missing = LoadSkinPicture(SkinPath(QStringLiteral("file_not_exist.bmp")));
    placeholders.videoMissing
        = LoadSkinPicture(GetAppDirectory() + QStringLiteral("skin/res/378.bmp"));
    return placeholders;
}

QImage RenderFilmStripCell(int w, int h)
{
    QImage cell = BlankCell(w, h);
    {
        QPainter painter(&cell);
        const browse::FilmStrip strip = browse::FilmStripRects(w, h);
        for (const browse::CellRect& band : strip.bands)
            painter.fillRect(ToQRect(band), kBand);
        for (const browse::CellRect& hole : strip.holes)
            painter.fillRect(ToQRect(hole), kWhite);
    }
    DrawFrame(cell);
    return cell;
}

QImage RenderThumbnail(
    const std::string& path, int w, int h, const ThumbnailPlaceholders& placeholders)
{
    // A zero or negative size returns a null QImage before any file is looked at.
    if (w <= 0 || h <= 0)
        return {};
    const ImageFormatId id = ClassifyImageExtension(path);
    CxImage picture;
    switch (id) {
    // A name that the extension check cannot classify gets a framed blank cell, and the file is
    // never opened.
    case ImageFormat::Unknown: {
        QImage cell = BlankCell(w, h);
        DrawFrame(cell);
        return cell;
    }
    case ImageFormat::Avi:
        // Only the header is read: the cell shows that the file is a video, not a frame.
        if (video::ProbeAviFile(path).Ok())
            return RenderFilmStripCell(w, h);
        // A video whose header does not probe falls through to PictureCell with the video
        // placeholder, instead of getting the film strip.
        picture.Copy(placeholders.videoMissing);
        break;
    case ImageFormat::CameraRaw:
        picture.Copy(placeholders.raw);
        break;
    default:
        // LoadForCell is given the cell size, so that it can decode at a reduced size. On failure,
        // the placeholder for unreadable files stands in.
        if (!picture.LoadForCell(path, id, w, h))
            picture.Copy(placeholders.missing);
        break;
    }
    return PictureCell(picture, w, h);
}
