// The print list: adding and clearing, the refit and layout of the preview and the page,
// the painted preview, and pages printed to PDF without a printer.
#include "picture/PrintList.h"
#include "picture/ImageManager.h"
#include "tests/picture/PictureTestSupport.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QProcess>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>

// Rectangles compare and print field by field (found by argument lookup, so global).
bool operator==(const CxRect& a, const CxRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

void PrintTo(const CxRect& r, std::ostream* os)
{
    *os << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
}

namespace {

using namespace picture_test;

struct ManagerDeleter
{
    void operator()(CImageManager* m) const { CImageManager::DeleteInstance(m); }
};
using Manager = std::unique_ptr<CImageManager, ManagerDeleter>;

CxImage Flat(int width, int height, std::uint8_t blue, std::uint8_t green, std::uint8_t red)
{
    CxImage image;
    image.Create(width, height, 24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = image.GetRow(y) + 3 * x;
            p[0] = blue;
            p[1] = green;
            p[2] = red;
        }
    return image;
}

PrintSettings SettingsWith(const std::vector<CxImage>& pictures, int fitMode, int percent,
    CxRect previewArea = {0, 0, 400, 574})
{
    PrintSettings s;
    s.fitMode = fitMode;
    s.fixedPercent = percent;
    s.previewArea = previewArea;
    for (const CxImage& p : pictures)
        s.images.push_back(picture::MakePrintRecord(std::make_shared<CxImage>(p), "/d/pic.bmp", s));
    s.refitPending = 1;
    s.relayoutPending = 1;
    return s;
}

void LayOutPreview(PrintSettings& s)
{
    picture::RefitPrintImages(s);
    picture::LayoutPrintPreview(s);
}

// ---------------------------------------------------------------- refit and layout

TEST(PrintLayoutTest, RefitFitsFullPicturesAndKeepsFixedOnes)
{
    // A 540 x 600 frame leaves a 500 x 500 cell for one picture.
    const CxRect frame {0, 0, 540, 600};
    struct Case
    {
        int width, height, fitMode, fixedPercent, percent;
    };
    const Case cases[] = {
        {1000, 500, 0, 100, 50}, // too wide: the width limits
        {300, 200, 0, 100, 100}, // smaller in both directions: stays at 100
        {500, 400, 0, 100, 100}, // exactly as wide: 1.0 is not above 1, min(1, 1.25) = 100
        {400, 2000, 0, 100, 25}, {1000, 500, 1, 150, 150}, // fixed multiple keeps its percent
    };
    for (const Case& c : cases) {
        PrintSettings s
            = SettingsWith({Flat(c.width, c.height, 0, 0, 0)}, c.fitMode, c.fixedPercent, frame);
        LayOutPreview(s);
        EXPECT_EQ(s.images[0].percent, c.percent) << c.width << "x" << c.height;
        EXPECT_EQ(s.refitPending, 0);
        EXPECT_EQ(s.images[0].refit, 0);
    }
    // A preview frame smaller than its margins fits nothing rather than mirroring.
    PrintSettings tiny = SettingsWith({Flat(50, 50, 0, 0, 0)}, 0, 100, {0, 0, 30, 90});
    LayOutPreview(tiny);
    EXPECT_EQ(tiny.images[0].percent, 0);
}

struct Placed
{
    CxRect image, clip, caption, border;
};

void ExpectPlaced(const PrintImageRecord& r, const Placed& p, int k)
{
    EXPECT_EQ(r.previewImage, p.image) << "picture " << k;
    EXPECT_EQ(r.previewClip, p.clip) << "picture " << k;
    EXPECT_EQ(r.previewCaption, p.caption) << "picture " << k;
    EXPECT_EQ(r.previewBorder, p.border) << "picture " << k;
}

// The 400 x 574 frame of the print dialog: pictures fill (20, 60) to (380, 534).
TEST(PrintLayoutTest, OnePictureIsFittedAndCentredInTheArea)
{
    PrintSettings s = SettingsWith({Flat(640, 480, 0, 0, 0)}, 0, 100);
    LayOutPreview(s);
    EXPECT_EQ(s.images[0].percent, 56); // 360 / 640, truncated
    ExpectPlaced(s.images[0],
        {{21, 163, 379, 431}, {21, 163, 379, 431}, {20, 537, 380, 554}, {20, 60, 380, 534}}, 0);
}

TEST(PrintLayoutTest, ThreePicturesStackInRowsWithCaptionsBelow)
{
    PrintSettings s = SettingsWith(
        {Flat(100, 50, 0, 0, 0), Flat(100, 50, 0, 0, 0), Flat(100, 50, 0, 0, 0)}, 1, 100);
    LayOutPreview(s);
    // Rows of 474 / 3 = 158, each cell 138 high.
    const Placed expected[] = {
        {{150, 104, 250, 154}, {150, 104, 250, 154}, {20, 201, 380, 218}, {20, 60, 380, 198}},
        {{150, 262, 250, 312}, {150, 262, 250, 312}, {20, 359, 380, 376}, {20, 218, 380, 356}},
        {{150, 420, 250, 470}, {150, 420, 250, 470}, {20, 517, 380, 534}, {20, 376, 380, 514}},
    };
    for (int k = 0; k < 3; ++k)
        ExpectPlaced(s.images[std::size_t(k)], expected[k], k);
}

TEST(PrintLayoutTest, FourPicturesFillTwoColumnsAndAnOversizedOneIsClipped)
{
    PrintSettings s = SettingsWith({Flat(640, 100, 0, 0, 0), Flat(10, 10, 0, 0, 0),
                                       Flat(10, 10, 0, 0, 0), Flat(10, 10, 0, 0, 0)},
        1, 150);
    LayOutPreview(s);
    // Cells of 175 x 217; 640 at 150 % is 960 wide and clipped to its cell from the origin.
    const Placed expected[] = {
        {{20, 93, 980, 243}, {0, 0, 195, 243}, {20, 280, 195, 297}, {20, 60, 195, 277}},
        {{285, 161, 300, 176}, {285, 161, 300, 176}, {205, 280, 380, 297}, {205, 60, 380, 277}},
        // The second row's borders, and its right picture, start a pixel higher.
        {{100, 398, 115, 413}, {100, 398, 115, 413}, {20, 516, 195, 533}, {20, 296, 195, 513}},
        {{285, 397, 300, 412}, {285, 397, 300, 412}, {205, 516, 380, 533}, {205, 296, 380, 513}},
    };
    for (int k = 0; k < 4; ++k)
        ExpectPlaced(s.images[std::size_t(k)], expected[k], k);
}

TEST(PrintLayoutTest, LayoutRunsOnlyWhenPendingAndOnlyForOneToFour)
{
    PrintSettings s = SettingsWith({Flat(100, 50, 0, 0, 0)}, 1, 100);
    s.relayoutPending = 0;
    picture::LayoutPrintPreview(s);
    EXPECT_EQ(s.images[0].previewImage, CxRect {});
    PrintSettings five = SettingsWith(std::vector<CxImage>(5, Flat(10, 10, 0, 0, 0)), 1, 100);
    LayOutPreview(five);
    EXPECT_EQ(five.images[0].previewImage, CxRect {});
    EXPECT_EQ(five.relayoutPending, 0);
}

TEST(PrintLayoutTest, PageScaleIsARatioThatNeverVanishes)
{
    const PrintSettings s = SettingsWith({}, 0, 100);
    const picture::PrintScale a4 = picture::PageScaleFor(s, 4960, 7016, 600, 600);
    EXPECT_DOUBLE_EQ(a4.sx, 12.4);
    EXPECT_DOUBLE_EQ(a4.sy, 7016.0 / 574.0);
    EXPECT_DOUBLE_EQ(a4.fx, 6.25);
    // A page smaller than the preview, and 72 dpi: below 1, never 0.
    const picture::PrintScale small = picture::PageScaleFor(s, 300, 400, 72, 72);
    EXPECT_DOUBLE_EQ(small.sx, 0.75);
    EXPECT_DOUBLE_EQ(small.fx, 0.75);
    EXPECT_DOUBLE_EQ(small.fy, 0.75);
    // Without a preview frame the dialog's frame stands in.
    PrintSettings unset;
    EXPECT_DOUBLE_EQ(picture::PageScaleFor(unset, 800, 1148, 96, 96).sx, 2.0);
}

TEST(PrintLayoutTest, PageRepeatsThePreviewScaledByThePage)
{
    PrintSettings s = SettingsWith({Flat(640, 480, 0, 0, 0)}, 0, 100);
    LayOutPreview(s);
    const picture::PrintScale scale = picture::PageScaleFor(s, 4960, 7016, 600, 600);
    const CxRect area = picture::LayoutPrintPage(s, scale, 4960, 7016);
    EXPECT_EQ(area, (CxRect {248, 733, 4712, 6528}));
    const PrintImageRecord& r = s.images[0];
    // 358 x 268 in the preview, both times the smaller scale: 4375 x 3275, centred.
    EXPECT_EQ(r.pageImage, (CxRect {292, 1993, 4667, 5268}));
    EXPECT_EQ(r.pageClip, r.pageImage);
    EXPECT_EQ(r.pageBorder, area);
    EXPECT_EQ(r.pageCaption, (CxRect {248, 6564, 4712, 6772}));

    // On a landscape page the picture keeps its shape and stays inside its cell.
    const picture::PrintScale landscape = picture::PageScaleFor(s, 7016, 4960, 600, 600);
    const CxRect wide = picture::LayoutPrintPage(s, landscape, 7016, 4960);
    const double w = r.pageImage.right - r.pageImage.left;
    const double h = r.pageImage.bottom - r.pageImage.top;
    EXPECT_NEAR(w / h, 358.0 / 268.0, 0.01);
    EXPECT_GE(r.pageImage.left, wide.left);
    EXPECT_LE(r.pageImage.right, wide.right);
    EXPECT_LE(r.pageImage.bottom, wide.bottom);
}

// ---------------------------------------------------------------- the manager's list

class PrintListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const std::uint8_t colours[4][3] = {{0, 0, 220}, {0, 200, 0}, {220, 0, 0}, {0, 160, 160}};
        for (int i = 0; i < 4; ++i) {
            paths_.push_back(folder_.File("picture" + std::to_string(i) + ".png"));
            ASSERT_TRUE(Flat(640 - 100 * i, 480, colours[i][0], colours[i][1], colours[i][2])
                            .Save(paths_.back(), ImageFormat::Png));
        }
        const CxRect frame {0, 0, 400, 574};
        manager_->SetPrintArea(&frame);
    }

    static std::string Today()
    {
        const std::time_t now = std::time(nullptr);
        std::tm local {};
        localtime_r(&now, &local);
        char text[32];
        std::snprintf(text, sizeof text, "%d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1,
            local.tm_mday);
        return text;
    }

    void AddPictures(int count)
    {
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(manager_->AddToPrintList(paths_[std::size_t(i)].c_str()));
    }

    TempFolder folder_;
    std::vector<std::string> paths_;
    Manager manager_ {CImageManager::NewInstance()};
};

TEST_F(PrintListTest, AddingLoadsTheFileAndRequestsALayout)
{
    PrintSettings s = manager_->GetPrintSettings();
    s.fitMode = 1;
    s.fixedPercent = 80;
    manager_->SetPrintSettings(s);
    const std::string before = Today();
    ASSERT_TRUE(manager_->AddToPrintList(paths_[1].c_str()));
    const PrintSettings& after = manager_->GetPrintSettings();
    ASSERT_EQ(after.images.size(), 1u);
    const PrintImageRecord& r = after.images[0];
    EXPECT_EQ(r.path, paths_[1]);
    EXPECT_EQ(r.title, "picture1");
    EXPECT_EQ(r.fixed, 1);
    EXPECT_EQ(r.refit, 0);
    EXPECT_EQ(r.percent, 80);
    ASSERT_TRUE(r.picture);
    EXPECT_EQ(r.picture->GetWidth(), 540);
    EXPECT_TRUE(after.dateText == before || after.dateText == Today());
    EXPECT_EQ(after.relayoutPending, 1);
    EXPECT_EQ(after.refitPending, 1);
}

TEST_F(PrintListTest, UnloadableFilesAreNotAdded)
{
    const std::string broken = folder_.File("broken.png");
    std::filesystem::copy_file(paths_[0], broken);
    std::filesystem::resize_file(broken, 40);
    for (const std::string& path :
        {folder_.File("noextension"), folder_.File("missing.png"), broken})
        EXPECT_FALSE(manager_->AddToPrintList(path.c_str())) << path;
    EXPECT_FALSE(manager_->AddToPrintList(nullptr));
    EXPECT_TRUE(manager_->GetPrintSettings().images.empty());
    EXPECT_TRUE(manager_->GetPrintSettings().dateText.empty());
}

TEST_F(PrintListTest, ClearingResetsTheOptionsAndLeavesCopiesUsable)
{
    AddPictures(2);
    PrintSettings s = manager_->GetPrintSettings();
    s.fitMode = 1;
    s.fixedPercent = 300;
    s.showBorder = s.showDate = s.showFileName = 0;
    manager_->SetPrintSettings(s);
    const PrintSettings dialogCopy = manager_->GetPrintSettings();
    manager_->ClearPrintList();
    const PrintSettings& cleared = manager_->GetPrintSettings();
    EXPECT_TRUE(cleared.images.empty());
    EXPECT_EQ(cleared.fixedPercent, 100);
    EXPECT_EQ(cleared.fitMode, 0);
    EXPECT_EQ(cleared.showBorder + cleared.showDate + cleared.showFileName, 3);
    EXPECT_EQ(cleared.relayoutPending + cleared.refitPending, 0);
    EXPECT_TRUE(cleared.dateText.empty());
    EXPECT_EQ(cleared.previewArea, (CxRect {0, 0, 400, 574}));
    // The copy taken before still holds its pictures (a freed one would trip the sanitizer).
    ASSERT_EQ(dialogCopy.images.size(), 2u);
    EXPECT_EQ(dialogCopy.images[1].picture->GetRow(0)[1], 200);
}

int DarkPixels(const QImage& image, const QRect& area)
{
    int dark = 0;
    for (int y = std::max(0, area.top()); y <= std::min(image.height() - 1, area.bottom()); ++y)
        for (int x = std::max(0, area.left()); x <= std::min(image.width() - 1, area.right()); ++x)
            if (qGray(image.pixel(x, y)) < 100)
                ++dark;
    return dark;
}

QRect ToQRect(const CxRect& r)
{
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

TEST_F(PrintListTest, PreviewPaintsPicturesBordersCaptionsAndDate)
{
    AddPictures(3);
    QImage preview(400, 574, QImage::Format_RGB32);
    preview.fill(Qt::white);
    {
        QPainter painter(&preview);
        manager_->DrawPrintPreview(&painter);
    }
    const PrintSettings& s = manager_->GetPrintSettings();
    const QRgb colours[3] = {qRgb(220, 0, 0), qRgb(0, 200, 0), qRgb(0, 0, 220)};
    for (int k = 0; k < 3; ++k) {
        const PrintImageRecord& r = s.images[std::size_t(k)];
        const QRect image = ToQRect(r.previewImage);
        EXPECT_EQ(preview.pixel(image.center()), colours[k]) << k;
        const CxRect& border = r.previewBorder;
        const int middle = (border.top + border.bottom) / 2;
        EXPECT_EQ(qGray(preview.pixel(border.left, middle)), 0) << k;
        EXPECT_EQ(qGray(preview.pixel(border.right - 1, middle)), 0) << k;
        EXPECT_EQ(qGray(preview.pixel(border.right, middle)), 255) << k;
        EXPECT_GT(DarkPixels(preview, ToQRect(r.previewCaption)), 20) << k;
    }
    // The date stands above the area's right end.
    EXPECT_GT(DarkPixels(preview, QRect(300, 20, 80, 16)), 20);

    // Switched off, captions and date leave white.
    PrintSettings off = s;
    off.showFileName = off.showDate = 0;
    manager_->SetPrintSettings(off);
    preview.fill(Qt::white);
    {
        QPainter painter(&preview);
        manager_->DrawPrintPreview(&painter);
    }
    EXPECT_EQ(DarkPixels(preview, ToQRect(s.images[0].previewCaption)), 0);
    EXPECT_EQ(DarkPixels(preview, QRect(300, 20, 80, 16)), 0);
}

TEST_F(PrintListTest, AnEmptyListPaintsNothing)
{
    QImage page(800, 1100, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        manager_->DrawPrintPreview(&painter);
        manager_->PrintPage(&painter);
    }
    EXPECT_EQ(DarkPixels(page, page.rect()), 0);
}

// Prints the page to a PDF (no printer involved) and rasterises it at `rasterDpi`.
QImage PrintToPdfAndRasterise(
    CImageManager& manager, QPrinter& printer, const std::string& pdf, int rasterDpi)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf));
    {
        QPainter painter;
        EXPECT_TRUE(painter.begin(&printer));
        manager.PrintPage(&painter);
    }
    const std::string prefix = pdf.substr(0, pdf.size() - 4);
    QProcess rasteriser;
    rasteriser.start(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QString::number(rasterDpi), QStringLiteral("-png"),
            QStringLiteral("-singlefile"), QString::fromStdString(pdf),
            QString::fromStdString(prefix)});
    EXPECT_TRUE(rasteriser.waitForFinished(60000)) << "pdftoppm (poppler-utils) did not run";
    EXPECT_EQ(rasteriser.exitCode(), 0);
    return QImage(QString::fromStdString(prefix + ".png"));
}

// The colour of the middle of a page rectangle on the rasterised page.
QRgb ColourAt(const QImage& raster, const QPrinter& printer, const CxRect& r)
{
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    const QRect full = printer.pageLayout().fullRectPixels(printer.resolution());
    const double scale = double(raster.width()) / full.width();
    const double x = page.left() + (r.left + r.right) / 2.0;
    const double y = page.top() + (r.top + r.bottom) / 2.0;
    return raster.pixel(int(x * scale), int(y * scale));
}

int NearlyEqual(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) <= 8 && std::abs(qGreen(a) - qGreen(b)) <= 8
        && std::abs(qBlue(a) - qBlue(b)) <= 8;
}

TEST_F(PrintListTest, PagesOfOneToFourPicturesPrintToPdf)
{
    const QRgb colours[4] = {qRgb(220, 0, 0), qRgb(0, 200, 0), qRgb(0, 0, 220), qRgb(160, 160, 0)};
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        manager_->ClearPrintList();
        AddPictures(n);
        // Printed without the preview ever being painted, and with no picture open in the
        // manager.
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageSize(QPageSize(QPageSize::A4));
        const QImage raster = PrintToPdfAndRasterise(
            *manager_, printer, folder_.File("page" + std::to_string(n) + ".pdf"), 60);
        ASSERT_FALSE(raster.isNull());
        const PrintSettings& s = manager_->GetPrintSettings();
        for (int k = 0; k < n; ++k)
            EXPECT_TRUE(NearlyEqual(
                ColourAt(raster, printer, s.images[std::size_t(k)].pageImage), colours[k]))
                << "picture " << k;
        EXPECT_GT(DarkPixels(raster, raster.rect()), 100); // borders and captions
    }
}

TEST_F(PrintListTest, PagesFarWiderThanThePreviewAndAt72DpiPrintTheirPictures)
{
    AddPictures(2);
    struct Case
    {
        const char* what;
        QPageSize size;
        int dpi;
    };
    const Case cases[] = {
        {"wide", QPageSize(QSizeF(2000, 150), QPageSize::Millimeter), 300},
        {"72 dpi", QPageSize(QPageSize::A4), 72},
    };
    for (const Case& c : cases) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setResolution(c.dpi);
        printer.setPageSize(c.size);
        const QImage raster = PrintToPdfAndRasterise(*manager_, printer,
            folder_.File(std::string("wide") + std::to_string(c.dpi) + ".pdf"), 40);
        ASSERT_FALSE(raster.isNull()) << c.what;
        const PrintSettings& s = manager_->GetPrintSettings();
        EXPECT_TRUE(NearlyEqual(ColourAt(raster, printer, s.images[0].pageImage), qRgb(220, 0, 0)))
            << c.what;
        EXPECT_TRUE(NearlyEqual(ColourAt(raster, printer, s.images[1].pageImage), qRgb(0, 200, 0)))
            << c.what;
    }
}

TEST_F(PrintListTest, PageOnAnImageAt72DpiHasCaptionsAndDate)
{
    AddPictures(1);
    QImage page(595, 842, QImage::Format_RGB32); // A4 at 72 dpi
    page.setDotsPerMeterX(2835);
    page.setDotsPerMeterY(2835);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        manager_->PrintPage(&painter);
    }
    const PrintImageRecord& r = manager_->GetPrintSettings().images[0];
    EXPECT_EQ(page.pixel(ToQRect(r.pageImage).center()), qRgb(220, 0, 0));
    EXPECT_GT(DarkPixels(page, ToQRect(r.pageCaption)), 10);
    EXPECT_GT(r.pageImage.right - r.pageImage.left, 500);
}

} // namespace
