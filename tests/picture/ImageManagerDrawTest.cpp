// The image manager's drawing on an offscreen view: placement, the ruler cross and the
// stamps by pixel probes, zoom, panning, the crop rubber band and crop, the measurement
// mouse, and saved copies with the overlays burned in.
#include "picture/ImageManager.h"

#include "ManagerHandle.h"
#include "MessageLog.h"
#include "PictureTestSupport.h"
#include "picture/CropTrackState.h"
#include "platform/measure/VlMeasure.h"
#include "platform/ui/MessageBox.h"
#include "support/WidgetTestSupport.h"
#include "tests/measure/MeasureTestSupport.h"

#include <QAbstractScrollArea>
#include <QPainter>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>

namespace {

using namespace picture_test;

const QRgb kBackground = qRgb(0xBD, 0xBD, 0xBD);
const QRgb kBlack = qRgb(0, 0, 0);

// The picture view as the program builds it: a scroll area whose viewport the engine
// paints, with the content size set from the zoomed picture.
class TestView : public QAbstractScrollArea
{
public:
    TestView(CImageManager& manager, int width, int height)
        : manager_(manager)
    {
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        resize(width, height);
        show();
        Pump();
    }

    // Scroll ranges for the zoomed picture, as the view sets them after a zoom.
    void UpdateScrollSizes()
    {
        int w = 0, h = 0;
        manager_.GetImageSize(&w, &h);
        const int cw = int(float(w) * manager_.GetZoom());
        const int ch = int(float(h) * manager_.GetZoom());
        horizontalScrollBar()->setRange(0, std::max(0, cw - viewport()->width()));
        verticalScrollBar()->setRange(0, std::max(0, ch - viewport()->height()));
        horizontalScrollBar()->setPageStep(viewport()->width());
        verticalScrollBar()->setPageStep(viewport()->height());
    }

    void ScrollTo(int x, int y)
    {
        horizontalScrollBar()->setValue(x);
        verticalScrollBar()->setValue(y);
    }

    // What the viewport shows, painted into an image of its size.
    QImage Render()
    {
        QImage image(viewport()->size(), QImage::Format_RGB32);
        image.fill(Qt::magenta);
        QPainter painter(&image);
        manager_.DrawView(this, &painter);
        return image;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(viewport());
        manager_.DrawView(this, &painter);
    }

private:
    CImageManager& manager_;
};

QString ShotFolder()
{
    const QString folder = QString::fromStdString(::testing::TempDir()) + "picture-shots";
    QDir().mkpath(folder);
    return folder;
}

void SaveShot(const QImage& image, const char* name)
{
    image.save(ShotFolder() + '/' + name + ".png");
}

bool IsRed(QRgb c)
{
    return qRed(c) > 180 && qGreen(c) < 110 && qBlue(c) < 110;
}

int CountPixels(const QImage& image, const QRect& area, const std::function<bool(QRgb)>& test)
{
    int count = 0;
    const QRect r = area & image.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            count += test(image.pixel(x, y)) ? 1 : 0;
    return count;
}

// An engine showing `picture`, loaded from a file in `folder`, at zoom 1.
Manager NewManagerWith(const TempFolder& folder, CxImage picture, const char* name = "picture.bmp")
{
    EXPECT_TRUE(picture.Save(folder.File(name), ImageFormat::Bmp));
    Manager m(CImageManager::NewInstance());
    m->SetRenderThreads(2);
    EXPECT_EQ(m->LoadImage(folder.File(name).c_str(), true), 1);
    m->ZoomActual();
    return m;
}

class ImageManagerDrawTest : public ::testing::Test
{
protected:
    Manager NewManagerWith(CxImage picture, const char* name = "picture.bmp")
    {
        return ::NewManagerWith(folder_, std::move(picture), name);
    }

    TempFolder folder_;
};

TEST_F(ImageManagerDrawTest, PicturesAreCentredOrScrolledAndMappedBack)
{
    Manager m = NewManagerWith(RandomColourPicture(200, 100));
    TestView view(*m, 300, 200);
    const CxImage picture = RandomColourPicture(200, 100);

    // Centred at zoom 1: (50, 50) to (250, 150), background around it.
    QImage shot = view.Render();
    EXPECT_EQ(shot.pixel(49, 100), kBackground);
    EXPECT_EQ(shot.pixel(250, 100), kBackground);
    for (const QPoint p : {QPoint(0, 0), QPoint(199, 99), QPoint(123, 45)}) {
        const CxRgbQuad c = picture.GetPixelColor(p.x(), p.y());
        EXPECT_EQ(shot.pixel(50 + p.x(), 50 + p.y()), qRgb(c.red, c.green, c.blue));
    }
    int x = 50 + 123, y = 50 + 45;
    m->WindowToImage(&view, &x, &y);
    EXPECT_EQ(QPoint(x, y), QPoint(123, 45));

    // Zoom 4: 800 x 400, from the corner, scrolled by (300, 100).
    m->SetZoom(4.0f);
    view.UpdateScrollSizes();
    view.ScrollTo(300, 100);
    shot = view.Render();
    SaveShot(shot, "zoom4-scrolled");
    for (const QPoint client : {QPoint(0, 0), QPoint(17, 33), QPoint(299, 199)}) {
        int ix = client.x(), iy = client.y();
        m->WindowToImage(&view, &ix, &iy);
        EXPECT_EQ(ix, (client.x() + 300) / 4);
        EXPECT_EQ(iy, (client.y() + 100) / 4);
        const CxRgbQuad c = picture.GetPixelColor(ix, iy);
        EXPECT_EQ(shot.pixel(client), qRgb(c.red, c.green, c.blue))
            << client.x() << "," << client.y();
    }

    // The view's own paint event shows the same.
    EXPECT_EQ(Screenshot(view.viewport(), "picture-shots", "zoom4-widget"), shot);

    // Drawing only the visible part gives what the whole stretched picture gives.
    QImage whole(view.viewport()->size(), QImage::Format_RGB32);
    {
        QPainter painter(&whole);
        painter.translate(-300, -100);
        picture.Draw(&painter, 0, 0, 800, 400);
    }
    EXPECT_EQ(shot, whole);
}

TEST_F(ImageManagerDrawTest, ZoomOperationsKeepTheTicksInStep)
{
    Manager m = NewManagerWith(FlatPicture(2000, 1000, 90));
    RulerAttribute ruler;
    m->SetZoom(0.75f);
    m->GetRulerAttribute(&ruler);
    EXPECT_EQ(ruler.major, 75);
    EXPECT_EQ(ruler.minor, (std::array<int, 10> {8, 8, 8, 8, 8, 7, 7, 7, 7, 7}));

    const QRect client(0, 0, 1000, 1000);
    m->ZoomToFit(&client);
    EXPECT_EQ(m->GetZoom(), 0.5f);
    m->ZoomIn();
    EXPECT_EQ(m->GetZoom(), 0.75f);
    // A window of no size, and zooms that would divide by zero later, change nothing.
    const QRect empty(0, 0, 0, 0);
    m->ZoomToFit(&empty);
    m->SetZoom(0.0f);
    m->SetZoom(-2.0f);
    m->SetZoom(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(m->GetZoom(), 0.75f);
    m->ZoomActual();
    m->GetRulerAttribute(&ruler);
    EXPECT_EQ(ruler.major, 100);

    // Without a picture only the actual size applies.
    Manager none(CImageManager::NewInstance());
    none->SetZoom(3.0f);
    none->ZoomToFit(&client);
    EXPECT_EQ(none->GetZoom(), 1.0f);
    none->ZoomIn();
    none->ZoomActual();
    EXPECT_EQ(none->GetZoom(), 1.0f);
}

TEST_F(ImageManagerDrawTest, RulerCrossTicksAndLabel)
{
    Manager m = NewManagerWith(FlatPicture(200, 100, 128));
    TestView view(*m, 300, 200);
    // The settings file may hold anything another run left: the test starts from, and
    // leaves, the defaults.
    const RulerAttribute defaults;
    m->SetRulerAttribute(&defaults);
    struct Restore
    {
        CImageManager& m;
        const RulerAttribute& defaults;
        ~Restore() { m.SetRulerAttribute(&defaults); }
    } restore {*m, defaults};
    m->SetRulerVisible(true);
    const QRgb grey = qRgb(128, 128, 128);

    // Picture at (50, 50)-(250, 150): centre (150, 100); at zoom 1 major ticks 100 apart
    // (x = 50 and 250), minor ticks every 10.
    QImage shot = view.Render();
    SaveShot(shot, "ruler-transparent");
    EXPECT_EQ(shot.pixel(60, 100), kBlack); // horizontal line
    EXPECT_EQ(shot.pixel(249, 100), kBlack);
    EXPECT_EQ(shot.pixel(150, 60), kBlack); // vertical line
    EXPECT_EQ(shot.pixel(150, 149), kBlack);
    EXPECT_EQ(shot.pixel(50, 92), kBlack); // major tick: 16 long
    EXPECT_EQ(shot.pixel(50, 107), kBlack);
    EXPECT_EQ(shot.pixel(50, 91), grey);
    EXPECT_EQ(shot.pixel(50, 108), grey);
    EXPECT_EQ(shot.pixel(140, 96), kBlack); // minor tick: 8 long
    EXPECT_EQ(shot.pixel(140, 103), kBlack);
    EXPECT_EQ(shot.pixel(140, 95), grey);
    EXPECT_EQ(shot.pixel(140, 104), grey);
    EXPECT_EQ(shot.pixel(145, 96), grey); // between ticks
    EXPECT_EQ(shot.pixel(146, 90), kBlack); // minor tick on the vertical line
    EXPECT_EQ(shot.pixel(153, 90), kBlack);
    EXPECT_EQ(shot.pixel(154, 90), grey);
    // The label "Unit:10.00 pixel" in the top-left corner of the picture.
    const QRect label(55, 55, 90, 16);
    EXPECT_GT(CountPixels(shot, label, [](QRgb c) { return qGray(c) < 60; }), 20);
    EXPECT_EQ(CountPixels(shot, QRect(50, 50, 5, 5), [&](QRgb c) { return c != grey; }), 0);

    // Opaque: the bands and the label's background in the brush colour, the lines in the
    // pen colour.
    RulerAttribute ruler;
    m->GetRulerAttribute(&ruler);
    ruler.TransparentBK = 0;
    ruler.brush.color = 0x00FF00; // green
    ruler.pen.color = 0xFF0000; // blue
    m->SetRulerAttribute(&ruler);
    shot = view.Render();
    SaveShot(shot, "ruler-opaque");
    const QRgb green = qRgb(0, 255, 0);
    const QRgb blue = qRgb(0, 0, 255);
    EXPECT_EQ(shot.pixel(60, 100), blue);
    EXPECT_EQ(shot.pixel(65, 93), green);
    EXPECT_EQ(shot.pixel(65, 107), green);
    EXPECT_EQ(shot.pixel(65, 91), grey);
    EXPECT_EQ(shot.pixel(143, 140), green);
    EXPECT_EQ(shot.pixel(141, 140), grey);
    EXPECT_GT(CountPixels(shot, label, [&](QRgb c) { return c == green; }), 20);

    // Spacings of 0 from the properties dialog draw no ticks rather than never ending.
    ruler.major = 0;
    ruler.minor.fill(0);
    m->SetRulerAttribute(&ruler);
    shot = view.Render();
    EXPECT_EQ(shot.pixel(140, 96), green);
    EXPECT_EQ(shot.pixel(60, 100), blue);

    // Hit test on the bands of the drawn cross.
    EXPECT_TRUE(m->HitTestRuler(&view, 60, 107));
    EXPECT_TRUE(m->HitTestRuler(&view, 142, 140));
    EXPECT_FALSE(m->HitTestRuler(&view, 60, 108));
    m->SetRulerVisible(false);
    EXPECT_FALSE(m->HitTestRuler(&view, 60, 100));
    EXPECT_EQ(view.Render().pixel(60, 100), grey);
}

TEST_F(ImageManagerDrawTest, StampsSitWhereTheirLayoutPutsThem)
{
    // 800 x 600 at zoom 0.5 in a 400 x 300 view: 400 x 300 at (0, 0); fonts 9 high.
    Manager m = NewManagerWith(FlatPicture(800, 600, 230));
    TestView view(*m, 400, 300);
    m->SetZoom(0.5f);
    const QImage plain = view.Render();
    m->SetShowDate(true);
    m->SetShowTime(true);
    m->SetCaption("Specimen 12");
    QImage shot = view.Render();
    SaveShot(shot, "stamps");

    // Date at 400 - 24 x 8 = 208, time at 400 - 11 x 8 = 312, both from y = 9; caption
    // (11 characters of 12) at 400 - 13 x 12 = 244, y = 300 - 27 = 273.
    const QRect date(208, 9, 96, 14);
    const QRect time(312, 9, 88, 14);
    const QRect caption(244, 273, 156, 14);
    EXPECT_GT(CountPixels(shot, date, IsRed), 20);
    EXPECT_GT(CountPixels(shot, time, IsRed), 20);
    EXPECT_GT(CountPixels(shot, caption, IsRed), 20);
    int outside = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QPoint p(x, y);
            if (!date.contains(p) && !time.contains(p) && !caption.contains(p))
                outside += shot.pixel(p) != plain.pixel(p) ? 1 : 0;
        }
    EXPECT_EQ(outside, 0);

    m->SetStampColor(0xFF0000);
    shot = view.Render();
    EXPECT_EQ(CountPixels(shot, date, IsRed), 0);
    EXPECT_GT(CountPixels(shot, date, [](QRgb c) { return qBlue(c) > 180 && qRed(c) < 110; }), 20);
}

TEST_F(ImageManagerDrawTest, PanningScrollsOnlyOverThePicture)
{
    Manager m = NewManagerWith(FlatPicture(400, 300, 60));
    TestView view(*m, 200, 100);
    view.UpdateScrollSizes();
    m->BeginPan(&view, 100, 50);
    m->PanTo(&view, 60, 30);
    EXPECT_EQ(view.horizontalScrollBar()->value(), 40);
    EXPECT_EQ(view.verticalScrollBar()->value(), 20);
    EXPECT_EQ(view.viewport()->cursor().shape(), Qt::SizeAllCursor);
    m->PanTo(&view, 150, 90); // past the start: clamped by the bars
    EXPECT_EQ(view.horizontalScrollBar()->value(), 0);
    EXPECT_EQ(view.verticalScrollBar()->value(), 0);

    // A small picture does not scroll, and the background around it does not pan.
    Manager small = NewManagerWith(FlatPicture(50, 40, 60), "small.bmp");
    TestView wide(*small, 300, 200);
    wide.UpdateScrollSizes();
    small->BeginPan(&wide, 150, 100); // picture at (125, 80)-(175, 120)
    small->PanTo(&wide, 10, 10);
    EXPECT_NE(wide.viewport()->cursor().shape(), Qt::SizeAllCursor);
    small->PanTo(&wide, 140, 90);
    EXPECT_EQ(wide.viewport()->cursor().shape(), Qt::SizeAllCursor);
    EXPECT_EQ(wide.horizontalScrollBar()->value(), 0);
    EXPECT_EQ(wide.verticalScrollBar()->value(), 0);
}

TEST_F(ImageManagerDrawTest, CropRubberBandSelectsAndCropCutsToAMultipleOfFour)
{
    const CxImage picture = RandomColourPicture(200, 100);
    Manager m = NewManagerWith(picture);
    TestView view(*m, 300, 200); // picture at (50, 50)
    QWidget* port = view.viewport();
    auto band = [&](QPoint from, QPoint to) {
        m->TrackCropRect(&view, from.x(), from.y());
        Move(port, (from + to) / 2);
        Move(port, to);
        Release(port, to);
    };

    // 3 pixels wide: refused, nothing changes.
    band({60, 60}, {63, 90});
    EXPECT_EQ(m->CropToSelection(), 0);
    int w = 0, h = 0;
    m->GetImageSize(&w, &h);
    EXPECT_EQ(QSize(w, h), QSize(200, 100));
    m->ClearSelection();

    // 101 wide becomes 100; the tracker shows until the crop.
    band({60, 60}, {161, 90});
    SaveShot(view.Render(), "crop-tracker");
    EXPECT_EQ(view.Render().pixel(59, 59), kBlack); // dotted frame's corner
    // Zoomed, the frame stays on the same picture pixels: (20, 20) from (0, 0).
    m->SetZoom(2.0f);
    view.UpdateScrollSizes();
    EXPECT_EQ(view.Render().pixel(19, 19), kBlack);
    EXPECT_NE(view.Render().pixel(59, 59), kBlack);
    m->ZoomActual();
    view.UpdateScrollSizes();
    ASSERT_EQ(m->CropToSelection(), 1);
    m->GetImageSize(&w, &h);
    EXPECT_EQ(QSize(w, h), QSize(100, 30));
    CxImage expected(picture);
    ASSERT_TRUE(expected.Crop(10, 10, 110, 40));
    auto display = [&] {
        auto access = m->LockDisplay();
        return CxImage(*access.image);
    };
    EXPECT_TRUE(SamePixels(display(), expected));
    EXPECT_EQ(m->CropToSelection(), 0) << "the selection went with the crop";

    // The crop survives a later adjustment, which starts again from the source.
    m->SetBrightness(20);
    ASSERT_EQ(m->ApplyPendingAdjustments(), 1);
    m->GetImageSize(&w, &h);
    EXPECT_EQ(QSize(w, h), QSize(100, 30));
    CxImage brighter(expected);
    brighter.Light(20, 0);
    EXPECT_TRUE(SamePixels(display(), brighter));
    // Default brings the uncropped committed picture back.
    m->RevertEdit();
    m->GetImageSize(&w, &h);
    EXPECT_EQ(QSize(w, h), QSize(200, 100));
}

TEST_F(ImageManagerDrawTest, CropSelectionStaysOnThePictureAndSurvivesARender)
{
    const CxImage picture = RandomColourPicture(200, 100);
    Manager m = NewManagerWith(picture);
    TestView view(*m, 300, 200);
    QWidget* port = view.viewport();

    // Dragged far past the picture's corner: the band stops at the picture.
    m->TrackCropRect(&view, 10, 10);
    Move(port, {290, 190});
    Release(port, {290, 190});
    m->SetContrast(10);
    ASSERT_EQ(m->ApplyPendingAdjustments(), 1);
    ASSERT_EQ(m->CropToSelection(), 1);
    int w = 0, h = 0;
    m->GetImageSize(&w, &h);
    EXPECT_EQ(QSize(w, h), QSize(200, 100));

    // Escape and the right button abandon a band; a click that drags nothing clears.
    m->RevertEdit();
    for (const std::function<void()>& abandon :
        std::vector<std::function<void()>> {[&] { SendKey(&view, Qt::Key_Escape); },
            [&] {
                Press(port, {150, 80}, Qt::RightButton);
            },
            [&] {
                Release(port, {70, 70});
            }}) {
        m->TrackCropRect(&view, 70, 70);
        Move(port, {150, 80});
        abandon();
        EXPECT_EQ(m->CropToSelection(), 0);
    }

    // Moving the tracker by its body; the release ends the track for the view.
    m->TrackCropRect(&view, 60, 60);
    Move(port, {100, 90});
    Release(port, {100, 90});
    m->TrackCropRect(&view, 80, 75); // inside the tracker
    Move(port, {100, 80});
    Release(port, {100, 80});
    ASSERT_EQ(m->CropToSelection(), 1);
    CxImage expected(picture);
    ASSERT_TRUE(expected.Crop(30, 15, 70, 45));
    auto access = m->LockDisplay();
    EXPECT_TRUE(SamePixels(*access.image, expected));
}

TEST(CropTrackState, HandlesResizeAndBoundsHold)
{
    CropTrackState state;
    const TrackerRect bounds {0, 0, 100, 100};
    state.Begin({10, 10}, bounds);
    state.Move({50, 40});
    ASSERT_TRUE(state.End({50, 40}));
    EXPECT_EQ(state.Rect(), (TrackerRect {10, 10, 50, 40}));

    // Bottom-right handle, dragged out of the bounds and then back inside.
    state.Begin({53, 43}, bounds);
    state.Move({150, 150});
    EXPECT_EQ(state.Rect(), (TrackerRect {10, 10, 100, 100}));
    ASSERT_TRUE(state.End({73, 63})); // grabbed 3 pixels inside the handle's corner
    EXPECT_EQ(state.Rect(), (TrackerRect {10, 10, 70, 60}));

    // Dragged across the opposite corner: the rectangle is normalised at the end.
    state.Begin({73, 63}, bounds);
    state.Move({40, 40});
    ASSERT_TRUE(state.End({3, 3}));
    EXPECT_EQ(state.Rect(), (TrackerRect {0, 0, 10, 10}));

    // A press whose release never came is abandoned by the next one.
    state.Begin({50, 50}, bounds);
    state.Move({90, 90});
    state.Begin({20, 20}, bounds);
    EXPECT_FALSE(state.End({20, 20}));
    EXPECT_FALSE(state.HasRect());
}

// ---------------------------------------------------------------- measurements

class ImageManagerMeasureDrawTest : public MeasureFacadeTest
{
protected:
    Manager NewManagerWith(CxImage picture, const char* name = "picture.bmp")
    {
        return ::NewManagerWith(folder_, std::move(picture), name);
    }

    TempFolder folder_;
};

TEST_F(ImageManagerMeasureDrawTest, MouseReachesTheLibraryInPicturePixels)
{
    Manager m = NewManagerWith(FlatPicture(400, 300, 200));
    TestView view(*m, 200, 100);
    m->CreateMeasure(&view);
    view.UpdateScrollSizes();
    view.ScrollTo(100, 50);
    view.Render(); // the engine knows where the picture is once it drew it
    ASSERT_TRUE(m->SelectLineTool());
    m->MeasureLButtonDown(&view, {10, 10});
    m->MeasureMouseMove(&view, {60, 10});
    m->MeasureLButtonUp(&view, {60, 10});

    // The line lies at picture (110, 60)-(160, 60), wherever the view is scrolled.
    QImage shot = view.Render();
    EXPECT_TRUE(IsRed(shot.pixel(35, 10)));
    view.ScrollTo(0, 0);
    shot = view.Render();
    SaveShot(shot, "measure-line");
    EXPECT_TRUE(IsRed(shot.pixel(135, 60)));
    EXPECT_FALSE(IsRed(shot.pixel(35, 10)));

    // Outside the drawn picture nothing reaches the library.
    Manager small = NewManagerWith(FlatPicture(100, 50, 200), "small.bmp");
    TestView wide(*small, 300, 200); // picture at (100, 75)-(200, 125)
    small->CreateMeasure(&wide);
    const QImage before = wide.Render();
    ASSERT_TRUE(small->SelectLineTool());
    small->MeasureLButtonDown(&wide, {50, 50});
    small->MeasureMouseMove(&wide, {150, 100});
    small->MeasureLButtonUp(&wide, {150, 100});
    EXPECT_EQ(wide.Render(), before);
}

TEST_F(ImageManagerMeasureDrawTest, TheLibraryDrawsNoSmallerThanATenth)
{
    Manager m = NewManagerWith(FlatPicture(2000, 1000, 200));
    TestView view(*m, 300, 200);
    m->CreateMeasure(&view);
    // A line at picture (0, 100)-(1000, 100), drawn at scale 1.
    view.Render();
    ASSERT_TRUE(m->SelectLineTool());
    m->MeasureLButtonDown(&view, {0, 100});
    m->MeasureMouseMove(&view, {299, 100});
    m->MeasureLButtonUp(&view, {299, 100});
    // Through the library at zoom 1 the line is 299 long; at zoom 0.05 the picture is
    // 100 x 50 at (100, 75) and the line is drawn at scale 0.1: 30 pixels, 10 down.
    m->SetZoom(0.05f);
    const QImage shot = view.Render();
    SaveShot(shot, "measure-tenth");
    EXPECT_TRUE(IsRed(shot.pixel(125, 85)));
    EXPECT_FALSE(IsRed(shot.pixel(140, 85)));
}

TEST_F(ImageManagerMeasureDrawTest, SavedCopyHoldsTheMeasurementAtScaleOneAndNothingElse)
{
    MessageLog log;
    // A picture whose left half is transparent, under a window of another colour.
    CxImage picture = FlatPicture(400, 300, 128);
    picture.AlphaCreate();
    for (int y = 0; y < 300; ++y)
        std::fill_n(picture.AlphaGetPointer() + y * 400, 200, std::uint8_t(0));
    ASSERT_TRUE(picture.Save(folder_.File("alpha.png"), ImageFormat::Png));
    Manager m(CImageManager::NewInstance());
    ASSERT_EQ(m->LoadImage(folder_.File("alpha.png").c_str(), true), 1);
    m->ZoomActual();
    TestView view(*m, 500, 400); // picture at (50, 50)
    QWidget decoy;
    decoy.setAutoFillBackground(true);
    decoy.setPalette(QPalette(Qt::magenta));
    decoy.setGeometry(view.geometry().adjusted(-50, -50, 50, 50));
    decoy.show();
    m->CreateMeasure(&view);
    view.Render();
    ASSERT_TRUE(m->SelectLineTool());
    m->MeasureLButtonDown(&view, {70, 200}); // picture (20, 150) to (380, 150)
    m->MeasureMouseMove(&view, {430, 200});
    m->MeasureLButtonUp(&view, {430, 200});
    m->SetShowDate(true);
    m->SetZoom(2.0f);

    ASSERT_EQ(m->SaveWithOverlays(folder_.File("burned.png").c_str()), 1);
    EXPECT_TRUE(log.shown.empty());
    EXPECT_EQ(m->GetZoom(), 1.0f);
    CxImage burned;
    ASSERT_TRUE(burned.Load(folder_.File("burned.png")));
    const QImage saved = burned.ToQImage().convertToFormat(QImage::Format_RGB32);
    SaveShot(saved, "burned");
    ASSERT_EQ(saved.size(), QSize(400, 300));
    EXPECT_EQ(burned.GetBpp(), 24);
    // The line at scale 1, whole and on its row.
    for (int x : {25, 100, 300, 375})
        EXPECT_TRUE(IsRed(saved.pixel(x, 150))) << x;
    EXPECT_FALSE(IsRed(saved.pixel(300, 170)));
    // The date stamp at zoom 1: from x = 400 - 24 x 8 = 208, y = 9.
    EXPECT_GT(CountPixels(saved, QRect(208, 9, 96, 14), IsRed), 20);
    // The transparent half shows the view's background, never another window.
    EXPECT_EQ(CountPixels(saved, saved.rect(), [](QRgb c) { return c == qRgb(255, 0, 255); }), 0);
    EXPECT_EQ(saved.pixel(10, 290), kBackground);
    EXPECT_EQ(saved.pixel(300, 290), qRgb(128, 128, 128));
    // The shown picture is as it was.
    auto access = m->LockDisplay();
    EXPECT_TRUE(access.image->AlphaIsValid());
    EXPECT_EQ(access.image->GetWidth(), 400);
}

TEST_F(ImageManagerMeasureDrawTest, GreyPicturesBurnInColourAndWarnAsGif)
{
    MessageLog log;
    Manager m = NewManagerWith(RandomGreyPicture(120, 80), "grey.bmp");
    TestView view(*m, 300, 200); // picture at (90, 60)
    m->CreateMeasure(&view);
    view.Render();
    ASSERT_TRUE(m->SelectLineTool());
    m->MeasureLButtonDown(&view, {100, 100});
    m->MeasureMouseMove(&view, {200, 100});
    m->MeasureLButtonUp(&view, {200, 100});

    ASSERT_EQ(m->SaveWithOverlays(folder_.File("grey.png").c_str()), 1);
    EXPECT_TRUE(log.shown.empty());
    CxImage burned;
    ASSERT_TRUE(burned.Load(folder_.File("grey.png")));
    EXPECT_EQ(burned.GetBpp(), 24);
    EXPECT_TRUE(IsRed(burned.ToQImage().pixel(60, 40)));
    {
        auto access = m->LockDisplay();
        EXPECT_EQ(access.image->GetBpp(), 8);
    }

    // GIF: the copy with overlays is true colour for an 8-bit picture as for a 24-bit one.
    ASSERT_EQ(m->SaveWithOverlays(folder_.File("grey.gif").c_str()), 1);
    ASSERT_EQ(log.shown.size(), 1u);
    EXPECT_TRUE(log.shown[0].first.startsWith("The image will be saved as a true color GIF!"));
    EXPECT_EQ(log.shown[0].second, UINT(MB_ICONINFORMATION));
}

} // namespace
