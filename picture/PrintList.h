// The print list with its layout options, and the layout of its one to four pictures in
// the preview frame and on the printed page. Qt-free; the image manager draws the result.
#pragma once

#include "platform/imagekit/CxImage.h"

#include <memory>
#include <string>
#include <vector>

// One picture of the print list. Copies share the picture, so a copy of the settings that
// outlives the list (the print dialog's) still holds valid pictures.
struct PrintImageRecord
{
    std::shared_ptr<const CxImage> picture;
    std::string path;
    std::string title; // file name without folder and extension
    int fixed = 0; // the fit mode when added: 1 keeps the percent, 0 is fitted
    int refit = 0; // 1: fit this picture at the next refit
    int percent = 100; // scale in percent
    // Where the scaled picture is drawn, its clipping, caption and border: in the preview
    // frame, and on the printed page.
    CxRect previewImage, previewClip, previewCaption, previewBorder;
    CxRect pageImage, pageClip, pageCaption, pageBorder;
};

// The print layout options and the list; one per image manager. Copying copies every
// field and the records.
struct PrintSettings
{
    static constexpr int kMaxImages = 4;

    int fixedPercent = 100; // the percent each added picture gets
    int fitMode = 0; // 0 "Full": fitted to the cell; 1 "Fixed Multiple": fixed percent
    int relayoutPending = 0;
    int refitPending = 0;
    int showFileName = 1;
    int showDate = 1;
    int showBorder = 1;
    CxRect previewArea; // the preview frame, in the print dialog's client coordinates
    std::string dateText; // local date of the last addition, "%d-%02d-%02d"
    std::vector<PrintImageRecord> images;
};

namespace picture {

// The preview frame the print dialog sets; also stands in when none was set, so a page
// can be printed before the dialog ever showed its preview.
inline constexpr int kDefaultPreviewWidth = 400;
inline constexpr int kDefaultPreviewHeight = 574;

// A record for a picture loaded from `path`, with the settings' current fit mode and
// percent.
PrintImageRecord MakePrintRecord(
    std::shared_ptr<const CxImage> picture, const std::string& path, const PrintSettings& settings);

// The preview frame shrunk by 20 left and right, 60 at the top and 40 at the bottom.
CxRect PreviewLayoutArea(const PrintSettings& settings);

// When a refit is pending (the flag is cleared): every record marked for refitting or not
// fixed gets the largest percent, at most 100, at which it fits its cell; its mark is
// cleared.
void RefitPrintImages(PrintSettings& settings);
// When a relayout is pending (the flag is cleared): the preview rectangles of every
// record. Nothing for an empty list or more than four records.
void LayoutPrintPreview(PrintSettings& settings);

// How the preview's layout scales onto a page: page pixels per preview pixel, and device
// pixels per 1/96 inch (the size of the captions' font). Never 0, also on a page narrower
// than the preview or below 96 dpi.
struct PrintScale
{
    double sx = 1;
    double sy = 1;
    double fx = 1;
    double fy = 1;
};
PrintScale PageScaleFor(
    const PrintSettings& settings, int pageWidth, int pageHeight, int dpiX, int dpiY);

// The page rectangles of every record (one to four) from their preview rectangles, on a
// page of pageWidth x pageHeight device pixels: positions and gaps scaled by sx across and
// sy down, pictures by the smaller of the two in both directions. Returns the page area
// the pictures fill.
CxRect LayoutPrintPage(
    PrintSettings& settings, const PrintScale& scale, int pageWidth, int pageHeight);

} // namespace picture
