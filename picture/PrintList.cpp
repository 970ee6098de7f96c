// Refit and layout of the print list in the preview frame and on the page.
#include "picture/PrintList.h"

#include <algorithm>

namespace picture {

namespace {

int Width(const CxRect& r)
{
    return r.right - r.left;
}

int Height(const CxRect& r)
{
    return r.bottom - r.top;
}

CxRect RectOf(int left, int top, int width, int height)
{
    return {left, top, left + width, top + height};
}

// The spacings of the layout: the preview's own numbers, or scaled onto the page.
struct Spacing
{
    int gap = 20; // below each row, and the caption's bottom below its border (vertical)
    int halfColumnGap = 5; // between the two columns of four pictures
    int captionTop = 3; // the caption's top below its border
    int stepUp = 1; // the second row of four starts this much higher on the right
};

struct PictureSize
{
    int width = 0;
    int height = 0;
};

struct Cell
{
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// The cell all pictures of a list of n (1..4) fit into, as the refit sizes them.
Cell CellSize(const CxRect& area, int n, const Spacing& s)
{
    const int aw = Width(area);
    const int ah = Height(area);
    if (n == 1)
        return {0, 0, aw, ah};
    if (n < 4)
        return {0, 0, aw, ah / n - s.gap};
    return {0, 0, aw / 2 - s.halfColumnGap, ah / 2 - s.gap};
}

struct Placement
{
    CxRect image, clip, caption, border;
};

// Where picture k of n (1..4) and its caption and border go within `area`.
Placement Place(const CxRect& area, int n, int k, PictureSize size, const Spacing& s)
{
    const int aw = Width(area);
    const int ah = Height(area);
    Cell cell = CellSize(area, n, s);
    CxRect border;
    if (n == 1) {
        cell.left = area.left;
        cell.top = area.top;
        border = area;
    } else if (n < 4) {
        cell.left = area.left;
        cell.top = area.top + k * (ah / n);
        border = RectOf(cell.left, cell.top, cell.width, cell.height);
    } else {
        const bool rightColumn = k % 2 == 1;
        cell.left = rightColumn ? area.left + aw / 2 + s.halfColumnGap : area.left;
        // The second row's border starts a step higher in both columns, its left picture
        // not: the layout has always looked so.
        const int secondRow = area.top + ah / 2 - s.stepUp;
        cell.top = k < 2 ? area.top : (k == 2 ? area.top + ah / 2 : secondRow);
        border = RectOf(cell.left, k < 2 ? area.top : secondRow, cell.width, cell.height);
    }
    Placement p;
    p.border = border;
    p.caption = {border.left, border.bottom + s.captionTop, border.right, border.bottom + s.gap};
    const int left = cell.left + std::max(0, cell.width - size.width) / 2;
    const int top = cell.top + std::max(0, cell.height - size.height) / 2;
    p.image = RectOf(left, top, size.width, size.height);
    if (size.width <= cell.width && size.height <= cell.height)
        p.clip = p.image;
    else
        p.clip = {0, 0, left + std::min(size.width, cell.width),
            top + std::min(size.height, cell.height)};
    return p;
}

bool LaysOut(const PrintSettings& settings)
{
    const auto n = settings.images.size();
    return n >= 1 && n <= std::size_t(PrintSettings::kMaxImages);
}

} // namespace

PrintImageRecord MakePrintRecord(
    std::shared_ptr<const CxImage> picture, const std::string& path, const PrintSettings& settings)
{
    PrintImageRecord record;
    record.picture = std::move(picture);
    record.path = path;
    const auto slash = path.find_last_of('/');
    record.title = slash == std::string::npos ? path : path.substr(slash + 1);
    const auto dot = record.title.find_last_of('.');
    if (dot != std::string::npos)
        record.title.erase(dot);
    record.fixed = settings.fitMode;
    record.refit = settings.fitMode == 0 ? 1 : 0;
    record.percent = settings.fixedPercent;
    return record;
}

CxRect PreviewLayoutArea(const PrintSettings& settings)
{
    CxRect frame = settings.previewArea;
    if (Width(frame) <= 0 || Height(frame) <= 0)
        frame = RectOf(frame.left, frame.top, kDefaultPreviewWidth, kDefaultPreviewHeight);
    return {frame.left + 20, frame.top + 60, frame.right - 20, frame.bottom - 40};
}

void RefitPrintImages(PrintSettings& settings)
{
    if (!settings.refitPending)
        return;
    settings.refitPending = 0;
    if (!LaysOut(settings))
        return;
    const Cell cell = CellSize(PreviewLayoutArea(settings), int(settings.images.size()), {});
    for (PrintImageRecord& record : settings.images) {
        if (!record.refit && record.fixed)
            continue;
        record.refit = 0;
        if (!record.picture || !record.picture->IsValid())
            continue;
        const float sx = float(cell.width) / float(record.picture->GetWidth());
        const float sy = float(cell.height) / float(record.picture->GetHeight());
        // A cell squeezed below nothing fits nothing; a negative scale would mirror.
        record.percent = sx > 1 && sy > 1 ? 100 : std::max(0, int(std::min(sx, sy) * 100));
    }
}

void LayoutPrintPreview(PrintSettings& settings)
{
    if (!settings.relayoutPending)
        return;
    settings.relayoutPending = 0;
    if (!LaysOut(settings))
        return;
    const CxRect area = PreviewLayoutArea(settings);
    const int n = int(settings.images.size());
    for (int k = 0; k < n; ++k) {
        PrintImageRecord& record = settings.images[std::size_t(k)];
        PictureSize size;
        if (record.picture && record.picture->IsValid()) {
            size.width = record.picture->GetWidth() * record.percent / 100;
            size.height = record.picture->GetHeight() * record.percent / 100;
        }
        const Placement p = Place(area, n, k, size, {});
        record.previewImage = p.image;
        record.previewClip = p.clip;
        record.previewCaption = p.caption;
        record.previewBorder = p.border;
    }
}

PrintScale PageScaleFor(
    const PrintSettings& settings, int pageWidth, int pageHeight, int dpiX, int dpiY)
{
    CxRect frame = settings.previewArea;
    const int previewWidth = Width(frame) > 0 ? Width(frame) : kDefaultPreviewWidth;
    const int previewHeight = Height(frame) > 0 ? Height(frame) : kDefaultPreviewHeight;
    PrintScale scale;
    scale.sx = double(std::max(1, pageWidth)) / previewWidth;
    scale.sy = double(std::max(1, pageHeight)) / previewHeight;
    scale.fx = dpiX > 0 ? dpiX / 96.0 : 1.0;
    scale.fy = dpiY > 0 ? dpiY / 96.0 : 1.0;
    return scale;
}

CxRect LayoutPrintPage(
    PrintSettings& settings, const PrintScale& scale, int pageWidth, int pageHeight)
{
    const auto x = [&](int preview) { return int(preview * scale.sx); };
    const auto y = [&](int preview) { return int(preview * scale.sy); };
    const CxRect area {x(20), y(60), pageWidth - x(20), pageHeight - y(40)};
    if (!LaysOut(settings))
        return area;
    // Vertical gaps scale with the page's height: scaled with its width, a page much wider
    // than the preview would get gaps taller than its cells, and its pictures clipped away.
    Spacing spacing;
    spacing.gap = y(20);
    spacing.halfColumnGap = x(5);
    spacing.captionTop = y(3);
    spacing.stepUp = y(1);
    // Pictures keep their shape: one scale for both directions, the one that fits, so a
    // landscape page does not squash what the portrait preview shows.
    const double uniform = std::min(scale.sx, scale.sy);
    const int n = int(settings.images.size());
    for (int k = 0; k < n; ++k) {
        PrintImageRecord& record = settings.images[std::size_t(k)];
        const PictureSize size {
            int(Width(record.previewImage) * uniform), int(Height(record.previewImage) * uniform)};
        const Placement p = Place(area, n, k, size, spacing);
        record.pageImage = p.image;
        record.pageClip = p.clip;
        record.pageCaption = p.caption;
        record.pageBorder = p.border;
    }
    return area;
}

} // namespace picture
