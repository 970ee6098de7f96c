// The manager's print list: adding and clearing, the painted preview, and pages printed to
// PDF without a printer.
#include "picture/PrintList.h"
#include "ManagerHandle.h"
#include "PictureTestSupport.h"
#include "picture/ImageManager.h"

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

namespace {

using namespace picture_test;

// ---------------------------------------------------------------- the manager's list

class PrintListTest : public ::testing::Test
{
protected:
    // Writes four flat-colour PNGs, 640, 540, 440 and 340 wide by 480 high, then gives the manager
    // the 400 x 574 preview frame that the layout tests also use.
    void SetUp() override
    {
        // The triples go to FlatColourPicture in blue, green, red order: picture 0 is expected to
        // show as qRgb(220, 0, 0) and picture 3 as qRgb(160, 160, 0).
        const std::uint8_t colours[4][3] = {{0, 0, 220}, {0, 200, 0}, {220, 0, 0}, {0, 160, 160}};
        for (int i = 0; i < 4; ++i) {
            // The record's title is this name without its extension, so the second picture's title
            // is "picture1".
            paths_.push_back(folder_.File("picture" + std::to_string(i) + ".png"));
            ASSERT_TRUE(
                FlatColourPicture(640 - 100 * i, 480, colours[i][0], colours[i][1], colours[i][2])
                    .Save(paths_.back(), ImageFormat::Png));
        }
        const CxRect frame {0, 0, 400, 574};
        // The frame survives ClearPrintList: the clearing test still finds it as the cleared
        // settings' preview area.
        manager_->SetPrintArea(&frame);
    }

    // Gives today's local date as the year, a zero-padded month and a zero-padded day joined by
    // hyphens, to compare with the list's date text.
    static std::string Today()
    {
        const std::time_t now = std::time(nullptr);
        std::tm local {};
        // localtime_r fills the caller's struct instead of a shared static one.
        localtime_r(&now, &local);
        char text[32];
        std::snprintf(text, sizeof text, "%d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1,
            local.tm_mday);
        return text;
    }

    // Adds the first count pictures in path order. An ASSERT failure inside this helper only
    // returns from the helper, not from the test.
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
    // Fit mode 1 with 80 % is set before adding, to show that a new record takes the list's
    // current options.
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
    // Under fit mode 1 the record is marked fixed, keeps the list's percent and needs no refit of
    // its own. The list still raises both pending flags.
    EXPECT_EQ(r.fixed, 1);
    EXPECT_EQ(r.refit, 0);
    EXPECT_EQ(r.percent, 80);
    ASSERT_TRUE(r.picture);
    EXPECT_EQ(r.picture->GetWidth(), 540);
    // The date is read before and after the add, so the check holds even if midnight passes in
    // between.
    EXPECT_TRUE(after.dateText == before || after.dateText == Today());
    EXPECT_EQ(after.relayoutPending, 1);
    EXPECT_EQ(after.refitPending, 1);
}

TEST_F(PrintListTest, UnloadableFilesAreNotAdded)
{
    const std::string broken = folder_.File("broken.png");
    std::filesystem::copy_file(paths_[0], broken);
    // Cutting a copy to 40 bytes keeps the start of a PNG but not enough data to decode.
    std::filesystem::resize_file(broken, 40);
    for (const std::string& path :
        {folder_.File("noextension"), folder_.File("missing.png"), broken})
        EXPECT_FALSE(manager_->AddToPrintList(path.c_str())) << path;
    // A null path is refused like the unloadable files.
    EXPECT_FALSE(manager_->AddToPrintList(nullptr));
    EXPECT_TRUE(manager_->GetPrintSettings().images.empty());
    // The date text is set only when a picture is actually added.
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
    // This copy is taken while the list holds two pictures. After clearing, its records must still
    // reach their pictures.
    const PrintSettings dialogCopy = manager_->GetPrintSettings();
    manager_->ClearPrintList();
    const PrintSettings& cleared = manager_->GetPrintSettings();
    EXPECT_TRUE(cleared.images.empty());
    EXPECT_EQ(cleared.fixedPercent, 100);
    EXPECT_EQ(cleared.fitMode, 0);
    // Each of the three flags was switched to 0 above, so a sum of 3 shows that clearing restored
    // them.
    EXPECT_EQ(cleared.showBorder + cleared.showDate + cleared.showFileName, 3);
    EXPECT_EQ(cleared.relayoutPending + cleared.refitPending, 0);
    EXPECT_TRUE(cleared.dateText.empty());
    EXPECT_EQ(cleared.previewArea, (CxRect {0, 0, 400, 574}));
    // The copy taken before still holds its pictures (a freed one would trip the sanitizer).
    ASSERT_EQ(dialogCopy.images.size(), 2u);
    // Byte 1 of row 0 is the middle channel of picture 1's flat colour {0, 200, 0}, whatever the
    // channel order.
    EXPECT_EQ(dialogCopy.images[1].picture->GetRow(0)[1], 200);
}

// Counts pixels whose grey level is below 100 inside area, clamped to the image. QRect's right()
// and bottom() are inclusive, so the loops use <=.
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
    // CxRect's right and bottom are exclusive edges, so their differences are the width and
    // height.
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
    // Picture 0 is red here, the reverse of the triples in SetUp, because of their blue-first
    // order.
    const QRgb colours[3] = {qRgb(220, 0, 0), qRgb(0, 200, 0), qRgb(0, 0, 220)};
    for (int k = 0; k < 3; ++k) {
        const PrintImageRecord& r = s.images[std::size_t(k)];
        const QRect image = ToQRect(r.previewImage);
        EXPECT_EQ(preview.pixel(image.center()), colours[k]) << k;
        const CxRect& border = r.previewBorder;
        const int middle = (border.top + border.bottom) / 2;
        // The border is a one-pixel black line inside [left, right): the pixel at right - 1 is
        // black and the one at right is still white.
        EXPECT_EQ(qGray(preview.pixel(border.left, middle)), 0) << k;
        EXPECT_EQ(qGray(preview.pixel(border.right - 1, middle)), 0) << k;
        EXPECT_EQ(qGray(preview.pixel(border.right, middle)), 255) << k;
        // More than 20 dark pixels in the caption box show that text was drawn there.
        EXPECT_GT(DarkPixels(preview, ToQRect(r.previewCaption)), 20) << k;
    }
    // The date stands above the area's right end.
    EXPECT_GT(DarkPixels(preview, QRect(300, 20, 80, 16)), 20);

    // Switched off, captions and date leave white.
    PrintSettings off = s;
    // off is a copy of s; only the caption and date flags change, so s's caption rectangle still
    // marks where a caption would be.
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

// The fixture sets a print area but adds no pictures, so neither the preview nor the page may draw
// a border or a date.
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
    // PDF output needs no printer. The painter is closed at the end of the inner block, which
    // finishes the file before pdftoppm reads it.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf));
    {
        QPainter painter;
        EXPECT_TRUE(painter.begin(&printer));
        manager.PrintPage(&painter);
    }
    // Drops the last four characters, the ".pdf", so pdf must end in a four-character extension.
    const std::string prefix = pdf.substr(0, pdf.size() - 4);
    QProcess rasteriser;
    // With -singlefile, pdftoppm writes the first page as prefix + ".png" at rasterDpi.
    rasteriser.start(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QString::number(rasterDpi), QStringLiteral("-png"),
            QStringLiteral("-singlefile"), QString::fromStdString(pdf),
            QString::fromStdString(prefix)});
    EXPECT_TRUE(rasteriser.waitForFinished(60000)) << "pdftoppm (poppler-utils) did not run";
    EXPECT_EQ(rasteriser.exitCode(), 0);
    // Returns a null image if the PNG was not written; callers assert that it is not null.
    return QImage(QString::fromStdString(prefix + ".png"));
}

// The colour of the middle of a page rectangle on the rasterised page.
QRgb ColourAt(const QImage& raster, const QPrinter& printer, const CxRect& r)
{
    // Page rectangles are relative to the printable area, so its top-left offset is added. The sum
    // is then scaled from device pixels to raster pixels by raster width over full page width. For
    // example, A4 at 72 dpi is 595 device pixels wide, and rasterised at 40 dpi it is about 331
    // pixels, a scale of about 0.556.
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    const QRect full = printer.pageLayout().fullRectPixels(printer.resolution());
    const double scale = double(raster.width()) / full.width();
    const double x = page.left() + (r.left + r.right) / 2.0;
    const double y = page.top() + (r.top + r.bottom) / 2.0;
    return raster.pixel(int(x * scale), int(y * scale));
}

int NearlyEqual(QRgb a, QRgb b)
{
    // Each channel may differ by up to 8 after the PDF round trip. The result is an int used as a
    // truth value.
    return std::abs(qRed(a) - qRed(b)) <= 8 && std::abs(qGreen(a) - qGreen(b)) <= 8
        && std::abs(qBlue(a) - qBlue(b)) <= 8;
}

TEST_F(PrintListTest, PagesOfOneToFourPicturesPrintToPdf)
{
    const QRgb colours[4] = {qRgb(220, 0, 0), qRgb(0, 200, 0), qRgb(0, 0, 220), qRgb(160, 160, 0)};
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        // Clears before each count, so the list holds exactly n pictures.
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
        // Borders and captions leave more than 100 dark pixels on the raster.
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
    // 2835 dots per metre is 72 dpi (72 / 0.0254 ≈ 2834.6), so the painter sees a 72 dpi device.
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
    // On the 595-pixel-wide page the one picture must still be more than 500 pixels wide.
    EXPECT_GT(r.pageImage.right - r.pageImage.left, 500);
}

} // namespace
