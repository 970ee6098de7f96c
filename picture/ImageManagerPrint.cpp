// The image manager's print list: adding and clearing pictures, the preview and the page.
#include "picture/ImageManager.h"

#include "platform/ui/SystemFonts.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <new>

namespace {

QRect ToQRect(const CxRect& r)
{
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

std::string TodayText()
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    char text[32] = {};
    std::snprintf(
        text, sizeof text, "%d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    return text;
}

// The captions' font: 12 units high and 7 wide per character, a unit being 1/96 inch
// scaled by fx and fy, so the centring of a caption can count 7 units per character.
QFont CaptionFont(QPainter& painter, double fx, double fy)
{
    QFont font(SystemFonts::ResolveFace(QStringLiteral("Arial")));
    font.setWeight(QFont::Normal);
    // Sizes are measured once at a large size, where rounding does not matter.
    constexpr int kProbe = 100;
    font.setPixelSize(kProbe);
    const QFontMetricsF probe(font, painter.device());
    font.setPixelSize(std::max(1, int(std::lround(kProbe * 12 * fy / probe.height()))));
    const QFontMetricsF sized(font, painter.device());
    if (sized.averageCharWidth() > 0)
        font.setStretch(
            std::clamp(int(std::lround(100 * 7 * fx / sized.averageCharWidth())), 1, 4000));
    return font;
}

// Text with its top-left corner at (x, y), as the layout places captions.
void DrawTextAt(QPainter& painter, double x, double y, const std::string& text)
{
    const QFontMetricsF metrics(painter.font(), painter.device());
    painter.drawText(QPointF(x, y + metrics.ascent()), QString::fromStdString(text));
}

struct PrintRects
{
    const CxRect PrintImageRecord::*image;
    const CxRect PrintImageRecord::*clip;
    const CxRect PrintImageRecord::*caption;
    const CxRect PrintImageRecord::*border;
};

constexpr PrintRects kPreviewRects {&PrintImageRecord::previewImage, &PrintImageRecord::previewClip,
    &PrintImageRecord::previewCaption, &PrintImageRecord::previewBorder};
constexpr PrintRects kPageRects {&PrintImageRecord::pageImage, &PrintImageRecord::pageClip,
    &PrintImageRecord::pageCaption, &PrintImageRecord::pageBorder};

// Borders, pictures, captions and the date of a laid-out list; `area` is the area the
// pictures fill, fx and fy the size of a 1/96 inch.
void DrawPrintList(QPainter& painter, const PrintSettings& settings, const PrintRects& rects,
    const CxRect& area, double fx, double fy)
{
    const auto n = settings.images.size();
    if (n < 1 || n > std::size_t(PrintSettings::kMaxImages))
        return;
    painter.save();
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.setFont(CaptionFont(painter, fx, fy));
    QPen pen(Qt::black);
    // One pixel on screen, the same 1/96 inch on paper.
    pen.setWidth(std::max(1, int(std::lround(fx))));
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const double charWidth = 7 * fx;
    for (const PrintImageRecord& record : settings.images) {
        // The outline runs on the rectangle's last row and column, not one beyond.
        if (settings.showBorder)
            painter.drawRect(ToQRect(record.*rects.border).adjusted(0, 0, -1, -1));
        if (record.picture) {
            const QRect clip = ToQRect(record.*rects.clip);
            record.picture->Draw(&painter, ToQRect(record.*rects.image), &clip, true);
        }
        if (settings.showFileName) {
            const CxRect& caption = record.*rects.caption;
            const double width = caption.right - caption.left;
            const double x = caption.left
                + std::max(0.0, (width - charWidth * double(record.title.size())) / 2);
            DrawTextAt(painter, x, caption.top, record.title);
        }
    }
    if (settings.showDate)
        DrawTextAt(painter, area.right - charWidth * double(settings.dateText.size()),
            area.top - 40 * fy, settings.dateText);
    painter.restore();
}

} // namespace

BOOL CImageManager::AddToPrintList(const char* path)
{
    if (!path || GetFileExtension(path).empty())
        return 0;
    try {
        auto picture = std::make_shared<CxImage>();
        if (!picture->Load(path, GetFormatIdFromExtension(GetFileExtension(path)))
            || !picture->IsValid())
            return 0;
        printSettings_.images.push_back(picture::MakePrintRecord(picture, path, printSettings_));
    } catch (const std::bad_alloc&) {
        return 0;
    }
    printSettings_.dateText = TodayText();
    printSettings_.relayoutPending = 1;
    printSettings_.refitPending = 1;
    return 1;
}

void CImageManager::ClearPrintList()
{
    // Copies of the settings handed out earlier keep their pictures alive; the list's own
    // references go here.
    const CxRect area = printSettings_.previewArea;
    printSettings_ = PrintSettings();
    printSettings_.previewArea = area;
}

void CImageManager::SetPrintArea(const CxRect* area)
{
    if (area)
        printSettings_.previewArea = *area;
}

void CImageManager::DrawPrintPreview(QPainter* painter)
{
    picture::RefitPrintImages(printSettings_);
    picture::LayoutPrintPreview(printSettings_);
    if (painter)
        DrawPrintList(*painter, printSettings_, kPreviewRects,
            picture::PreviewLayoutArea(printSettings_), 1.0, 1.0);
}

void CImageManager::PrintPage(QPainter* painter)
{
    if (!painter || !painter->device())
        return;
    // A list added to but never shown in the preview has no preview rectangles yet.
    picture::RefitPrintImages(printSettings_);
    picture::LayoutPrintPreview(printSettings_);
    const QPaintDevice& device = *painter->device();
    const picture::PrintScale scale = picture::PageScaleFor(printSettings_, device.width(),
        device.height(), device.logicalDpiX(), device.logicalDpiY());
    const CxRect area
        = picture::LayoutPrintPage(printSettings_, scale, device.width(), device.height());
    DrawPrintList(*painter, printSettings_, kPageRects, area, scale.fx, scale.fy);
}
