// The image manager's drawing: the picture in the main view, a pane and the live overlay,
// with its stamps, ruler cross, measurements and crop tracker; zoom, panning, crop, the
// mouse for the measurement library and the overlays burned into saved copies.
#include "picture/ImageManager.h"

#include "picture/CropTracker.h"
#include "picture/MeasureHolder.h"
#include "picture/ViewGeometry.h"
#include "platform/ui/SystemFonts.h"
#include "resources/ResourceIds.h"
#include "resources/StringTable.h"

#include <QAbstractScrollArea>
#include <QDateTime>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QRegion>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

// The low byte of the value becomes red, the next byte green and the third blue, so 0x00FF8000
// gives red 0, green 128 and blue 255. The top byte is ignored.
QColor ToQColor(COLORREF c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// Drawing code translates the painter by the negative of this point, so a viewport position plus
// this offset is a content position.
QPoint ScrollOf(const QAbstractScrollArea& view)
{
    return {view.horizontalScrollBar()->value(), view.verticalScrollBar()->value()};
}

// When this is true, DrawView skips the whole on-screen path and prints the page instead.
bool IsPrinting(const QPainter& painter)
{
    return painter.device() && painter.device()->devType() == QInternal::Printer;
}

// The part of the painter's device that can show anything, in its logical coordinates.
CxRect PaintableArea(const QPainter& painter)
{
    // The device rectangle is mapped back through the inverse world transform and then cut to the
    // clip. With an 800x600 viewport translated by (-100, -50), the area is (100, 50)-(900, 650).
    // Right and bottom are exclusive, like the other CxRect values here.
    const QPaintDevice* device = painter.device();
    QRect area(0, 0, device ? device->width() : 0, device ? device->height() : 0);
    area = painter.worldTransform().inverted().mapRect(area);
    if (painter.hasClipping())
        area &= painter.clipBoundingRect().toAlignedRect();
    return {area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
}

// The source rectangle of `picture` as an image Qt can draw, without copying the pixels
// when the picture has no alpha plane.
QImage SourceImage(const CxImage& picture, const CxRect& source)
{
    // Right and bottom are exclusive, so the width is right minus left. Bytes per pixel are 3 for
    // 24-bit pictures and 1 otherwise, and `first` addresses the top-left pixel of the source
    // rectangle.
    const int width = source.right - source.left;
    const int height = source.bottom - source.top;
    const int bytes = picture.GetBpp() / 8;
    const std::uint8_t* first = picture.GetRow(source.top) + std::size_t(source.left) * bytes;
    // The opaque branches wrap the picture's own rows, using its effective width as the stride.
    // The returned image is therefore only usable while that buffer lives unchanged, which
    // DrawPicture ensures by holding pictureMutex_ until drawImage returns.
    if (!picture.AlphaIsValid()) {
        // The 24-bit rows are stored blue, green, red, which is exactly what Format_BGR888 reads.
        if (picture.GetBpp() == 24)
            return QImage(
                first, width, height, qsizetype(picture.GetEffWidth()), QImage::Format_BGR888);
        // Any other depth is read as one palette index per byte, and the picture's palette becomes
        // the colour table.
        QImage view(
            first, width, height, qsizetype(picture.GetEffWidth()), QImage::Format_Indexed8);
        QList<QRgb> colours;
        colours.reserve(256);
        for (const CxRgbQuad& c : picture.GetPalette())
            colours.push_back(qRgb(c.red, c.green, c.blue));
        view.setColorTable(colours);
        return view;
    }
    // Transparent pictures are blended: only the visible part is converted.
    QImage out(width, height, QImage::Format_ARGB32);
    const auto palette = picture.GetPalette();
    const std::uint8_t* alpha = picture.AlphaGetPointer();
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = picture.GetRow(source.top + y) + std::size_t(source.left) * bytes;
        // The alpha plane has one byte per pixel in rows exactly GetWidth() long. The colour rows,
        // in contrast, are reached through GetRow because they carry their own stride.
        const std::uint8_t* a
            = alpha + std::size_t(source.top + y) * picture.GetWidth() + source.left;
        auto* o = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < width; ++x) {
            if (bytes == 3) {
                // The stored order is blue, green, red, so byte 2 of each pixel is red.
                o[x] = qRgba(row[3 * x + 2], row[3 * x + 1], row[3 * x], a[x]);
            } else {
                const CxRgbQuad& c = palette[row[x]];
                o[x] = qRgba(c.red, c.green, c.blue, a[x]);
            }
        }
    }
    return out;
}

// Style codes that are not listed, solid included, fall through to a solid line.
Qt::PenStyle PenStyleOf(int style)
{
    switch (style) {
    case PS_DASH:
        return Qt::DashLine;
    case PS_DOT:
        return Qt::DotLine;
    case PS_DASHDOT:
        return Qt::DashDotLine;
    case PS_DASHDOTDOT:
        return Qt::DashDotDotLine;
    case PS_NULL:
        return Qt::NoPen;
    default:
        return Qt::SolidLine;
    }
}

// Writes `text` with its top-left corner at (x, y).
void DrawTextAt(QPainter& painter, int x, int y, const QString& text)
{
    // drawText places the baseline at the given point, so the ascent is added. With an ascent of
    // 11 and y of 5, the baseline is 16 and the top of the text sits at 5.
    painter.drawText(QPoint(x, y + painter.fontMetrics().ascent()), text);
}

} // namespace

// ---------------------------------------------------------------- placement

bool CImageManager::PictureRectIn(int clientWidth, int clientHeight, CxRect& rect) const
{
    // Returns false and leaves `rect` untouched when there is no picture size. Otherwise `rect` is
    // where PlacePicture puts the picture at the current zoom_ in a client of that size.
    int width = 0;
    int height = 0;
    GetImageSize(&width, &height);
    if (width <= 0 || height <= 0)
        return false;
    rect = picture::PlacePicture(width, height, zoom_, clientWidth, clientHeight);
    return true;
}

bool CImageManager::PictureHasAlpha() const
{
    // display_ is only read under pictureMutex_, here and in every other method in this file that
    // touches it.
    std::lock_guard lock(pictureMutex_);
    return display_ && display_->AlphaIsValid();
}

void CImageManager::DrawPicture(QPainter& painter, const CxRect& rect)
{
    // The visible area needs only the painter, so it is computed before the lock is taken.
    const CxRect visible = PaintableArea(painter);
    std::lock_guard lock(pictureMutex_);
    if (!display_)
        return;
    // Only what the window can show is scaled: a large picture at a high zoom costs what
    // its visible part costs.
    const picture::VisiblePart part
        = picture::VisiblePartOf(rect, display_->GetWidth(), display_->GetHeight(), visible);
    // The picture lies wholly outside what the painter can show.
    if (part.IsEmpty())
        return;
    painter.save();
    // Without smoothing, an enlarged pixel stays a sharp block of one colour.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    QImage source = SourceImage(*display_, part.source);
    // Enlarged, the few visible pixels are worth turning into the painter's own format
    // first: its scaling then takes the fast path.
    if (part.width >= source.width() && source.format() != QImage::Format_ARGB32)
        source = source.convertToFormat(QImage::Format_RGB32);
    // The small source image is stretched to part's width and height, which are its on-screen size
    // at the current zoom.
    painter.drawImage(QRectF(part.x, part.y, part.width, part.height), source);
    painter.restore();
}

void CImageManager::DrawMeasurements(QPainter& painter, QPoint origin)
{
    // Below kMinMeasureScale the library is still given that floor as its scale, so measurements
    // never shrink further however far out the view zooms.
    measure_->SetScale(std::max(zoom_, picture::kMinMeasureScale));
    measure_->DrawAllUnit(&painter, origin);
}

void CImageManager::DrawCropTracker(QPainter& painter, QPoint offset) const
{
    // The tracker exists only after the first TrackCropRect.
    if (cropTracker_)
        cropTracker_->Draw(painter, offset);
}

// ---------------------------------------------------------------- drawing

void CImageManager::DrawView(QAbstractScrollArea* view, QPainter* painter)
{
    if (!view || !painter)
        return;
    // Printing the view prints the page of the print list, picture or not.
    if (IsPrinting(*painter)) {
        // PrintPage does all printing; nothing below runs for a printer.
        PrintPage(painter);
        return;
    }
    const QPoint scroll = ScrollOf(*view);
    const QSize client = view->viewport()->size();
    painter->save();
    // From here on, everything is drawn in content coordinates. A point at `scroll` appears at the
    // viewport's top-left corner.
    painter->translate(-scroll);
    CxRect rect;
    const bool hasPicture = PictureRectIn(client.width(), client.height(), rect);
    // An opaque picture covers its rectangle: the background goes only around it.
    QRegion background(QRect(scroll, client));
    // A transparent picture keeps the background under it, because its see-through pixels must
    // show the background colour.
    if (hasPicture && !PictureHasAlpha())
        background -= QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    // The region yields non-overlapping rectangles, so each background pixel is filled only once.
    for (const QRect& part : background)
        painter->fillRect(part, background_);
    if (hasPicture) {
        // The order of drawing sets the stacking: picture, stamps, ruler, measurements and crop
        // tracker, with each later one on top.
        DrawPicture(*painter, rect);
        DrawStamps(painter, &rect);
        // HitTestRuler and the mouse forwarding compare content points against this rectangle from
        // the last draw.
        imageRect_ = rect;
        if (rulerShown_)
            DrawRulerCross(painter, &rect);
        if (measure_)
            DrawMeasurements(*painter, QPoint(rect.left, rect.top));
        // The tracker frames the selected pixels wherever zoom and window put them now.
        if (cropSelection_ && cropTracker_) {
            // The selection is kept in picture pixels and is re-placed on each paint. With
            // rect.left 40, s.left 10 and zoom 2.5, the left edge goes to 40 + 25 = 65; fractions
            // are truncated.
            const CxRect& s = *cropSelection_;
            auto at
                = [this](int origin, int pixels) { return origin + int(float(pixels) * zoom_); };
            cropTracker_->State().Place({at(rect.left, s.left), at(rect.top, s.top),
                at(rect.left, s.right), at(rect.top, s.bottom)});
        }
        // The offset is zero because the painter is already translated by the scroll.
        DrawCropTracker(*painter, QPoint());
    }
    painter->restore();
}

void CImageManager::DrawPane(QWidget* pane, QPainter* painter)
{
    // The pane gets no background fill and no ruler cross, only the picture, stamps, measurements
    // and tracker.
    CxRect rect;
    if (!pane || !painter || !PictureRectIn(pane->width(), pane->height(), rect))
        return;
    DrawPicture(*painter, rect);
    DrawStamps(painter, &rect);
    if (measure_) {
        // imageRect_ is updated here only when there are measurements to draw over it.
        imageRect_ = rect;
        DrawMeasurements(*painter, QPoint(rect.left, rect.top));
    }
    DrawCropTracker(*painter, QPoint());
}

void CImageManager::DrawOverlay(QWidget* overlay, QPainter* painter, int dx, int dy)
{
    CxRect rect;
    if (!overlay || !painter || !PictureRectIn(overlay->width(), overlay->height(), rect))
        return;
    // The overlay is a separate widget. Each element is drawn moved back by (dx, dy) so it lines
    // up with the picture under it.
    imageRect_ = rect;
    if (rulerShown_) {
        // Moving the left and top edges by twice the offset moves the centre by it.
        const CxRect shifted {rect.left - 2 * dx, rect.top - 2 * dy, rect.right, rect.bottom};
        // For example, with left 0, right 200 and dx 10, the edges become -20 and 200, and the
        // centre moves from 100 to 90.
        DrawRulerCross(painter, &shifted);
    }
    if (measure_)
        DrawMeasurements(*painter, QPoint(rect.left - dx, rect.top - dy));
    // The tracker keeps its own content rectangle and is only offset here.
    DrawCropTracker(*painter, QPoint(-dx, -dy));
}

void CImageManager::DrawStamps(QPainter* painter, const CxRect* imageRect)
{
    int width = 0;
    int height = 0;
    GetImageSize(&width, &height);
    // No stamps are drawn without a null-free painter and rectangle and a picture of positive
    // size.
    if (!painter || !imageRect || width <= 0 || height <= 0)
        return;
    DrawStampsAt(*painter, *imageRect, width, height);
}

void CImageManager::DrawStampsAt(QPainter& painter, const CxRect& rect, int width, int height)
{
    // Nothing is enabled, so no font or text work is done.
    if (!showDate_ && !showTime_ && caption_.empty())
        return;
    // The picture's creation time, in seconds since the epoch, is shown in local time.
    const QDateTime created = QDateTime::fromSecsSinceEpoch(info_.creationTime);
    const QString time = created.toString(QStringLiteral("HH:mm:ss"));
    const QString date = created.toString(QStringLiteral("yyyy-MM-dd"));
    const QString caption = QString::fromStdString(caption_);
    // LayoutStamps receives the character count of each string to size and place the font. The
    // date and the time share textY, and the caption has its own row.
    const picture::StampLayout layout = picture::LayoutStamps(
        rect, width, height, zoom_, int(date.size()), int(time.size()), int(caption.size()));

    painter.save();
    QFont font(SystemFonts::ResolveFace(QStringLiteral("Arial")));
    font.setStyleHint(QFont::SansSerif);
    // A pixel size makes the stamp follow the layout's height, not the screen's resolution.
    font.setPixelSize(layout.fontHeight);
    font.setWeight(QFont::Normal);
    if (layout.fontWidth > 0) {
        // The stamp's character width is part of its look: the font is stretched to it.
        const int natural = QFontMetrics(font).averageCharWidth();
        if (natural > 0)
            font.setStretch(
                std::clamp(int(std::lround(100.0 * layout.fontWidth / natural)), 1, 4000));
    }
    painter.setFont(font);
    // No box is painted behind the stamp's letters.
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.setPen(ToQColor(stampColor_));
    if (showDate_)
        DrawTextAt(painter, layout.dateX, layout.textY, date);
    if (showTime_)
        DrawTextAt(painter, layout.timeX, layout.textY, time);
    if (!caption.isEmpty())
        DrawTextAt(painter, layout.captionX, layout.captionY, caption);
    painter.restore();
}

void CImageManager::DrawRulerCross(QPainter* painter, const CxRect* imageRect)
{
    if (!painter || !imageRect)
        return;
    const CxRect& r = *imageRect;
    picture::TickSpacing spacing;
    // The tick spacing comes from ruler_, which UpdateRulerTicks refreshes on every zoom change.
    spacing.major = ruler_.major;
    spacing.minor = ruler_.minor;
    const picture::RulerLayout layout = picture::LayoutRuler(r, spacing);
    const int cx = layout.centreX;
    const int cy = layout.centreY;

    painter->save();
    // Without antialiasing, the one-pixel lines and ticks land on whole pixels.
    painter->setRenderHint(QPainter::Antialiasing, false);
    QPen pen(
        ToQColor(ruler_.pen.color), std::max(1, ruler_.pen.width), PenStyleOf(ruler_.pen.style));
    painter->setPen(pen);
    const QColor background = ToQColor(ruler_.brush.color);
    // The transparent mode draws only the lines. The opaque mode first fills 16-pixel bands along
    // both axes of the cross, then fills the gaps of dashed lines and the label's background with
    // the background colour.
    if (ruler_.TransparentBK) {
        painter->setBackgroundMode(Qt::TransparentMode);
    } else {
        painter->fillRect(QRect(r.left, cy - 8, r.right - r.left, 16), background);
        painter->fillRect(QRect(cx - 8, r.top, 16, r.bottom - r.top), background);
        painter->setBackgroundMode(Qt::OpaqueMode);
        painter->setBackground(background);
    }
    // Lines end one pixel short of their end point, ticks are centred on the line:
    // 16 pixels for the major, 8 for the minor ones.
    auto horizontal = [&](int x0, int x1, int y) { painter->drawLine(x0, y, x1 - 1, y); };
    // The main lines span the whole picture rectangle through the centre found by LayoutRuler.
    auto vertical = [&](int x, int y0, int y1) { painter->drawLine(x, y0, x, y1 - 1); };
    horizontal(r.left, r.right, cy);
    vertical(cx, r.top, r.bottom);
    // Major ticks reach 8 pixels either side of the axis and minor ticks 4.
    for (int x : layout.majorX)
        vertical(x, cy - 8, cy + 8);
    for (int y : layout.majorY)
        horizontal(cx - 8, cx + 8, y);
    for (int x : layout.minorX)
        vertical(x, cy - 4, cy + 4);
    for (int y : layout.minorY)
        horizontal(cx - 4, cx + 4, y);

    const std::string_view unitLabel = LoadResString(IDS_RULER_UNIT);
    // The label is the resource prefix, then the per-pixel length times 10 to two decimals, then
    // the unit name. A per-pixel length of 0.123 shows as 1.23.
    const QString label = QString::asprintf("%s%.2f %s", std::string(unitLabel).c_str(),
        double(CVlMeasure::GetperPixelLength()) * 10.0,
        CVlMeasure::GetFathomType().toUtf8().constData());
    QFont font(SystemFonts::ResolveFace(QStringLiteral("Arial")));
    // The label uses a fixed 13-pixel font whatever the zoom, in the ruler's pen colour.
    font.setPixelSize(13);
    painter->setFont(font);
    painter->setPen(ToQColor(ruler_.pen.color));
    // The label sits 5 pixels in from the picture rectangle's top-left corner.
    DrawTextAt(*painter, r.left + 5, r.top + 5, label);
    painter->restore();
}

void CImageManager::SetBackgroundColor(int red, int green, int blue)
{
    // Only the low byte of each component is kept, so 300 becomes 44.
    background_ = QColor(red & 0xFF, green & 0xFF, blue & 0xFF);
}

// ---------------------------------------------------------------- zoom and ruler

void CImageManager::UpdateRulerTicks()
{
    // The spacing depends only on the zoom. Every zoom setter in this file calls this method, so
    // the ticks always match the current zoom.
    const picture::TickSpacing spacing = picture::TickSpacingForZoom(zoom_);
    ruler_.major = spacing.major;
    ruler_.minor = spacing.minor;
}

void CImageManager::ZoomIn()
{
    zoom_ = picture::ZoomInStep(zoom_);
    UpdateRulerTicks();
}

void CImageManager::ZoomOut()
{
    zoom_ = picture::ZoomOutStep(zoom_);
    UpdateRulerTicks();
}

void CImageManager::ZoomActual()
{
    // A zoom of 1 shows one picture pixel per screen pixel.
    zoom_ = 1.0f;
    UpdateRulerTicks();
}

void CImageManager::ZoomToFit(const QRect* client)
{
    int width = 0;
    int height = 0;
    GetImageSize(&width, &height);
    if (!client || width <= 0 || height <= 0)
        return;
    // A window of no size keeps the zoom it had.
    if (const auto fit = picture::FitZoom(client->width(), client->height(), width, height))
        zoom_ = *fit;
    // The ticks are refreshed even when FitZoom gave no zoom and the old zoom stays.
    UpdateRulerTicks();
}

void CImageManager::SetZoom(float zoom)
{
    // A call with no picture or an unusable zoom changes nothing, not even the ticks.
    if (!HasImage() || !picture::IsUsableZoom(zoom))
        return;
    zoom_ = zoom;
    UpdateRulerTicks();
}

void CImageManager::SetRulerAttribute(const RulerAttribute* attribute)
{
    // A null attribute keeps the current settings, but a change is still counted, so the overlay
    // is repainted.
    if (attribute)
        ruler_ = *attribute;
    ++overlayChanges_;
}

void CImageManager::GetRulerAttribute(RulerAttribute* out) const
{
    if (out)
        *out = ruler_;
}

BOOL CImageManager::HitTestRuler(QAbstractScrollArea* view, int x, int y) const
{
    // The hit test answers 0 whenever the ruler is hidden.
    if (!rulerShown_ || !view)
        return 0;
    const QPoint scroll = ScrollOf(*view);
    // The mouse point is in viewport coordinates and is made a content point before it is compared
    // with the rectangle from the last draw.
    return picture::HitsRulerBands(imageRect_, x + scroll.x(), y + scroll.y()) ? 1 : 0;
}

// ---------------------------------------------------------------- mouse

void CImageManager::WindowToImage(QAbstractScrollArea* view, int* x, int* y) const
{
    CxRect rect;
    // When there is no picture, x and y are left as given, and the caller cannot tell this from a
    // real result.
    if (!view || !x || !y
        || !PictureRectIn(view->viewport()->width(), view->viewport()->height(), rect))
        return;
    // Each axis is converted separately from the picture's origin, the scroll and the zoom.
    const QPoint scroll = ScrollOf(*view);
    *x = picture::WindowToImageCoordinate(*x, rect.left, scroll.x(), zoom_);
    *y = picture::WindowToImageCoordinate(*y, rect.top, scroll.y(), zoom_);
}

void CImageManager::BeginPan(QAbstractScrollArea* view, int x, int y)
{
    if (!view || !HasImage())
        return;
    // PanTo measures every later drag from this mouse point and this scroll position, so BeginPan
    // must come first.
    panStart_ = QPoint(x, y);
    panScrollStart_ = ScrollOf(*view);
}

void CImageManager::PanTo(QAbstractScrollArea* view, int x, int y)
{
    int width = 0;
    int height = 0;
    GetImageSize(&width, &height);
    if (!view || width <= 0 || height <= 0)
        return;
    int ix = x;
    int iy = y;
    WindowToImage(view, &ix, &iy);
    // The view pans only while the pointer is over a pixel of the picture.
    if (ix < 0 || iy < 0 || ix >= width || iy >= height)
        return;
    view->viewport()->setCursor(Qt::SizeAllCursor);
    // An axis that does not scroll (its range is empty) stays at 0.
    QScrollBar* h = view->horizontalScrollBar();
    QScrollBar* v = view->verticalScrollBar();
    // The scroll moves opposite to the drag. Starting at x 200 with scroll 100 and moving to 230
    // gives 100 + 200 - 230 = 70, and QScrollBar clamps the value to its range.
    h->setValue(h->maximum() > 0 ? panScrollStart_.x() + panStart_.x() - x : 0);
    v->setValue(v->maximum() > 0 ? panScrollStart_.y() + panStart_.y() - y : 0);
}

template <class Event>
void CImageManager::ForwardMeasureMouse(QAbstractScrollArea* view, QPoint point, const Event& event)
{
    // Mouse events are dropped when there is no measurement object or no picture.
    if (!view || !measure_ || !HasImage())
        return;
    const QPoint content = point + ScrollOf(*view);
    const CxRect& r = imageRect_;
    // The hit test is half-open against the rectangle from the last draw. With point (50, 40),
    // scroll (100, 0) and the rectangle's top-left at (120, 10), the content point is (150, 40)
    // and the library receives (30, 30).
    if (content.x() < r.left || content.x() >= r.right || content.y() < r.top
        || content.y() >= r.bottom)
        return;
    event(*measure_, content - QPoint(r.left, r.top));
}

void CImageManager::MeasureLButtonDown(QAbstractScrollArea* view, QPoint point)
{
    // Each of these four handlers only picks which library handler the shared forwarding calls.
    ForwardMeasureMouse(view, point, [](CVlMeasure& m, QPoint p) { m.OnLButtonDown(p); });
}

void CImageManager::MeasureLButtonUp(QAbstractScrollArea* view, QPoint point)
{
    ForwardMeasureMouse(view, point, [](CVlMeasure& m, QPoint p) { m.OnLButtonUp(p); });
}

void CImageManager::MeasureLButtonDblClk(QAbstractScrollArea* view, QPoint point)
{
    ForwardMeasureMouse(view, point, [](CVlMeasure& m, QPoint p) { m.OnLButtonDblClk(p); });
}

void CImageManager::MeasureMouseMove(QAbstractScrollArea* view, QPoint point)
{
    ForwardMeasureMouse(view, point, [](CVlMeasure& m, QPoint p) { m.OnMouseMove(p); });
}

// ---------------------------------------------------------------- crop

void CImageManager::TrackCropRect(QAbstractScrollArea* view, int x, int y)
{
    CxRect rect;
    if (!view || !PictureRectIn(view->viewport()->width(), view->viewport()->height(), rect))
        return;
    // The tracker is made once, and its end-of-drag callback routes into FinishCropTrack.
    if (!cropTracker_)
        cropTracker_ = std::make_unique<picture::CropTracker>(
            [this](QAbstractScrollArea* v, bool accepted) { FinishCropTrack(v, accepted); });
    // The press point is passed in content coordinates, with the picture rectangle as the
    // tracker's bounds.
    cropTracker_->Begin(view, QPoint(x, y) + ScrollOf(*view),
        TrackerRect {rect.left, rect.top, rect.right, rect.bottom});
}

void CImageManager::FinishCropTrack(QAbstractScrollArea* view, bool accepted)
{
    // A cancelled drag, or one with no view, clears the crop selection.
    if (!accepted || !view) {
        // What is not shown is not cropped either.
        cropSelection_.reset();
        return;
    }
    const TrackerRect content = cropTracker_->State().Rect();
    const QPoint scroll = ScrollOf(*view);
    // The tracker's content rectangle goes back to viewport coordinates because SetCropSelection
    // converts through WindowToImage, which adds the scroll again.
    const CxRect client {content.left - scroll.x(), content.top - scroll.y(),
        content.right - scroll.x(), content.bottom - scroll.y()};
    SetCropSelection(view, &client);
}

void CImageManager::SetCropSelection(QAbstractScrollArea* view, const CxRect* trackerRect)
{
    int width = 0;
    int height = 0;
    GetImageSize(&width, &height);
    if (!view || !trackerRect || width <= 0 || height <= 0)
        return;
    int x1 = trackerRect->left;
    int y1 = trackerRect->top;
    int x2 = trackerRect->right;
    int y2 = trackerRect->bottom;
    // Each corner is converted on its own, so the two may come back in either order.
    WindowToImage(view, &x1, &y1);
    WindowToImage(view, &x2, &y2);
    // Kept by the engine rather than in the display picture's selection plane, which
    // every re-render of the adjustments starts afresh.
    const CxRect selection {std::clamp(std::min(x1, x2), 0, width),
        std::clamp(std::min(y1, y2), 0, height), std::clamp(std::max(x1, x2), 0, width),
        std::clamp(std::max(y1, y2), 0, height)};
    // The corners are sorted and held to the picture. In a 400x250 picture, corners (500, 20) and
    // (-10, 300) give (0, 20)-(400, 250). A rectangle with no area clears the selection.
    if (selection.right > selection.left && selection.bottom > selection.top)
        cropSelection_ = selection;
    else
        cropSelection_.reset();
}

int CImageManager::CropToSelection()
{
    // The result is 1 after a crop and 0 in every case that leaves the pictures as they were.
    if (!cropSelection_)
        return 0;
    // The lock is held across the whole crop, including PublishSource.
    std::lock_guard lock(pictureMutex_);
    if (!display_)
        return 0;
    // CropBox turns the selection into the box to crop, or nothing.
    const auto box = picture::CropBox(*cropSelection_, display_->GetWidth(), display_->GetHeight());
    if (!box)
        return 0; // too narrow to keep
    // The source is cropped too, so that the next re-render keeps the crop; both or
    // neither change.
    std::unique_ptr<CxImage> source;
    if (source_) {
        // The source is cropped on a copy first, so a failure here leaves both pictures untouched.
        source = std::make_unique<CxImage>(*source_);
        if (!source->Crop(*box))
            return 0;
    }
    // If the display crop fails, the cropped copy is dropped and source_ is not replaced.
    if (!display_->Crop(*box))
        return 0;
    display_->SelectionDelete();
    if (source) {
        source->SelectionDelete();
        // PublishSource takes ownership of the cropped copy.
        PublishSource(std::move(source));
    }
    // The selection and the tracker frame are cleared, so the old frame is not placed again on the
    // next paint.
    cropSelection_.reset();
    if (cropTracker_)
        cropTracker_->State().Clear();
    return 1;
}

void CImageManager::ClearSelection()
{
    {
        // The inner scope releases the lock before cropSelection_ and the tracker are reset.
        std::lock_guard lock(pictureMutex_);
        if (display_)
            display_->SelectionDelete();
    }
    cropSelection_.reset();
    if (cropTracker_)
        cropTracker_->State().Clear();
}

// ---------------------------------------------------------------- burning for saves

void CImageManager::BurnOverlays(CxImage& picture)
{
    const int width = picture.GetWidth();
    const int height = picture.GetHeight();
    const ImageFormatId type = picture.GetType();
    const int fileBpp = picture.GetFileBpp();
    if (width <= 0 || height <= 0)
        return;
    // Overlays have colours, so the burned copy is true colour whatever the picture's
    // depth; everything is drawn off-screen at the picture's natural size.
    CxImage burned;
    // A 24-bit opaque picture is taken over through Transfer rather than redrawn.
    if (picture.GetBpp() == 24 && !picture.AlphaIsValid()) {
        burned.Transfer(picture);
    } else {
        if (!burned.Create(width, height, 24, type))
            return;
        QImage canvas(burned.GetBits(), width, height, qsizetype(burned.GetEffWidth()),
            QImage::Format_BGR888);
        QPainter painter(&canvas);
        // Transparent pixels end up blended over the view's background colour.
        painter.fillRect(canvas.rect(), background_);
        picture.Draw(&painter, 0, 0);
    }
    // The stamps and ticks are laid out at scale 1, and zoom_ stays 1 after this call returns.
    zoom_ = 1.0f;
    UpdateRulerTicks();
    {
        // The canvas wraps the 24-bit bits of `burned` directly, so what is painted here lands in
        // `burned` itself.
        QImage canvas(burned.GetBits(), width, height, qsizetype(burned.GetEffWidth()),
            QImage::Format_BGR888);
        QPainter painter(&canvas);
        DrawStampsAt(painter, CxRect {0, 0, width, height}, width, height);
        if (measure_)
            measure_->DrawAllUnit(&painter, QPoint(0, 0), 1.0f);
    }
    burned.SetType(type);
    // The file keeps its type, but its depth is raised to at least 24 bits, so an 8-bit file is
    // saved as 24.
    burned.SetFileBpp(std::max(24, fileBpp));
    // The burned copy replaces the caller's picture.
    picture.Transfer(burned);
}
