// The image manager's measurement glue against the real measurement library: the tool
// and action codes, the measurement window, counting and layers; and the ruler settings
// file.
#include "picture/ImageManager.h"

#include "ManagerHandle.h"
#include "PictureTestSupport.h"
#include "picture/DataFolder.h"
#include "picture/RulerAttribute.h"
#include "platform/measure/MeasurementsListWindow.h"
#include "platform/measure/ToolCodes.h"
#include "platform/measure/VlMeasure.h"
#include "support/WidgetTestSupport.h"
#include "tests/measure/MeasureTestSupport.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

namespace {

using namespace picture_test;

// Each test starts from a manager holding a flat 64 x 48 picture loaded from a file, with its
// measurement object made on view_. Tools and actions then go through the real library.
class MeasureGlueTest : public MeasureFacadeTest
{
protected:
    void SetUp() override
    {
        MeasureFacadeTest::SetUp();
        CxImage picture = FlatPicture(64, 48, 100);
        ASSERT_TRUE(picture.Save(folder_.File("p.bmp"), ImageFormat::Bmp));
        manager_.reset(CImageManager::NewInstance());
        ASSERT_EQ(manager_->LoadImage(folder_.File("p.bmp").c_str(), true), 1);
        manager_->CreateMeasure(&view_);
    }
    void TearDown() override
    {
        // The manager is released before the base class tears down, so it goes while what the base
        // set up still exists.
        manager_.reset();
        MeasureFacadeTest::TearDown();
    }

    TempFolder folder_;
    QWidget view_;
    Manager manager_;
};

using Operation = BOOL (CImageManager::*)();

TEST_F(MeasureGlueTest, EveryToolReachesTheLibraryByItsCode)
{
    CImageManager& m = *manager_;
    const struct
    {
        unsigned code;
        Operation select;
    } tools[] = {
        {2, &CImageManager::SelectLineTool},
        {3, &CImageManager::SelectRectangleTool},
        {4, &CImageManager::SelectTwoPointCircleTool},
        {5, &CImageManager::SelectThreePointCircleTool},
        {6, &CImageManager::SelectPolygonTool},
        {7, &CImageManager::SelectAngleTool},
        {8, &CImageManager::SelectCountTool},
        {9, &CImageManager::SelectAnnotateTool},
        {10, &CImageManager::SelectDefaultTool},
        {15, &CImageManager::SelectDeleteTool},
        {18, &CImageManager::SelectArcTool},
        {19, &CImageManager::SelectDecimalTool},
        {20, &CImageManager::SelectParallelTool},
        {21, &CImageManager::SelectDiameterCircleTool},
        {22, &CImageManager::SelectConcentricCircleTool},
        {23, &CImageManager::SelectPerpendicularTool},
        {24, &CImageManager::SelectPolylineTool},
        {25, &CImageManager::SelectCountDlgTool},
    };
    for (const auto& t : tools) {
        // Each tool has its own item code, so the item tells which code arrived.
        const unsigned item = measure::ItemCode(*measure::ToolForCode(t.code));
        // Selecting the decimal tool asks for a number of decimals; queuing the answer 3 lets the
        // library accept it.
        if (t.code == measure::kCodeDecimal)
            prompts.decimals = {3};
        // Going back to the default tool first means each selection starts from the same state and
        // must change the item itself.
        ASSERT_TRUE(m.SelectDefaultTool());
        EXPECT_TRUE((m.*t.select)()) << t.code;
        // The library and the manager must both report the item of the code just sent.
        EXPECT_EQ(CVlMeasure::GetCurSelItem(), item) << t.code;
        EXPECT_EQ(m.GetCurSelItem(), item) << t.code;
    }

    // A tool the library refuses (the decimals prompt cancelled) changes nothing.
    ASSERT_TRUE(m.SelectLineTool());
    // An empty answer stands for a cancelled prompt: the selection fails and the line tool stays
    // current.
    prompts.decimals = {std::nullopt};
    EXPECT_FALSE(m.SelectDecimalTool());
    EXPECT_EQ(m.GetCurSelItem(), measure::ItemCode(measure::Tool::Line));

    // Without a picture no tool reaches the library.
    m.ReleaseImages();
    // After the release every call fails, the library keeps the line tool, and the manager reports
    // item 0.
    for (const auto& t : tools) {
        EXPECT_FALSE((m.*t.select)()) << t.code;
        EXPECT_EQ(CVlMeasure::GetCurSelItem(), measure::ItemCode(measure::Tool::Line)) << t.code;
    }
    EXPECT_EQ(m.GetCurSelItem(), 0u);
}

TEST_F(MeasureGlueTest, ActionsReturnTheLibrarysAnswer)
{
    CImageManager& m = *manager_;
    // The editor callback only records that it opened and returns false; the manager still answers
    // 1.
    bool tableShown = false;
    prompts.tableEditor = [&](measure::CalibrationTable&) {
        tableShown = true;
        return false;
    };
    ASSERT_TRUE(m.SelectRectangleTool());
    EXPECT_EQ(m.OpenCalibrateTable(), 1);
    EXPECT_TRUE(tableShown);
    EXPECT_EQ(m.ShowMeasurementsList(), 1);
    ASSERT_NE(m.GetMeasure()->MeasurementsList(), nullptr);
    EXPECT_TRUE(m.GetMeasure()->MeasurementsList()->isVisible());
    // Opening the list again leaves the rectangle tool selected.
    EXPECT_EQ(m.OpenMeasurementsList(), 1);
    EXPECT_EQ(m.GetCurSelItem(), measure::ItemCode(measure::Tool::Rectangle));
    // Calibrating is a line of known length the library draws next.
    EXPECT_EQ(m.StartCalibrate(), 1);
    EXPECT_EQ(m.GetCurSelItem(), measure::ItemCode(measure::Tool::Calibrate));
    EXPECT_EQ(m.OpenCalibrate(), 1);

    // Once the picture is released, each action answers 0 and the table editor is not opened.
    m.ReleaseImages();
    tableShown = false;
    EXPECT_EQ(m.StartCalibrate(), 0);
    EXPECT_EQ(m.OpenCalibrateTable(), 0);
    EXPECT_EQ(m.ShowMeasurementsList(), 0);
    EXPECT_FALSE(tableShown);
}

TEST_F(MeasureGlueTest, KeepToolScaleLineAndCalibrationNeedAPicture)
{
    CImageManager& m = *manager_;
    CVlMeasure& library = *m.GetMeasure();
    // A 25-pixel drag along y = 5 at scale 1.0, using the full cycle of press, move and release
    // that finishes a line.
    auto drawLine = [&] {
        library.SetScale(1.0f);
        library.OnLButtonDown({5, 5});
        library.OnMouseMove({30, 5});
        library.OnLButtonUp({30, 5});
    };
    // With keep off, the library falls back to the select tool after one line; with keep on, the
    // line tool stays.
    EXPECT_TRUE(m.SetKeepItem(false));
    ASSERT_TRUE(m.SelectLineTool());
    drawLine();
    EXPECT_EQ(m.GetCurSelItem(), measure::ItemCode(measure::Tool::Select));
    EXPECT_TRUE(m.SetKeepItem(true));
    ASSERT_TRUE(m.SelectLineTool());
    drawLine();
    EXPECT_EQ(m.GetCurSelItem(), measure::ItemCode(measure::Tool::Line));
    EXPECT_EQ(m.GetperPixelLength(), 1.0f);

    // The scale line shows in what the pane draws.
    QWidget pane;
    pane.resize(64, 48);
    // Draws the pane into a fresh 64 x 48 image, so two renders can be compared for what the scale
    // line adds.
    auto render = [&] {
        QImage image(64, 48, QImage::Format_RGB32);
        QPainter painter(&image);
        m.DrawPane(&pane, &painter);
        return image;
    };
    const QImage without = render();
    m.ShowScaleLine(true);
    EXPECT_NE(render(), without);
    m.ShowScaleLine(false);
    EXPECT_EQ(render(), without);

    // Without a picture, SetKeepItem fails and the per-pixel length reads 0.0.
    m.ReleaseImages();
    EXPECT_FALSE(m.SetKeepItem(false));
    EXPECT_EQ(m.GetperPixelLength(), 0.0f);
}

TEST_F(MeasureGlueTest, MeasurementWindowFollowsTheMode)
{
    CImageManager& m = *manager_;
    QWidget overlay;
    view_.resize(100, 80);
    overlay.resize(100, 80);
    view_.show();
    overlay.show();
    Pump();
    // The counters are made after the first pump, so paints from showing the widgets are not
    // counted.
    PaintCounter viewPaints(&view_);
    PaintCounter overlayPaints(&overlay);

    // Mode 0 before the overlay is known changes nothing, not even the stored mode.
    m.SetMeasureWnd(0);
    // 1 is the mode a manager starts in.
    EXPECT_EQ(m.GetMeasureWndMode(), 1);

    m.SetOverlayWnd(&overlay);
    // Once the overlay is known, every mode is stored as given, including 2 and -1.
    for (int mode : {0, 2, -1, 1}) {
        m.SetMeasureWnd(mode);
        EXPECT_EQ(m.GetMeasureWndMode(), mode);
    }
    m.SetMeasureWnd(0);
    Pump();
    // Counts are reset after the mode change has been pumped, so only the invalidation's paints
    // are measured: in mode 0 it repaints the overlay, not the view.
    viewPaints.paints = overlayPaints.paints = 0;
    m.InvalidateMeasureWnd();
    Pump();
    EXPECT_GT(overlayPaints.paints, 0);
    EXPECT_EQ(viewPaints.paints, 0);
    // The library repaints the overlay too when its units change.
    overlayPaints.paints = 0;
    m.ClearAllMeasurements();
    Pump();
    EXPECT_GT(overlayPaints.paints, 0);

    // Mode 1 turns it round: the view repaints and the overlay does not.
    m.SetMeasureWnd(1);
    Pump();
    viewPaints.paints = overlayPaints.paints = 0;
    m.InvalidateMeasureWnd();
    Pump();
    EXPECT_GT(viewPaints.paints, 0);
    EXPECT_EQ(overlayPaints.paints, 0);

    // Private engines have no measurement object: mode 1 and nothing happens.
    Manager own(CImageManager::NewInstance());
    own->SetOverlayWnd(&overlay);
    own->SetMeasureWnd(0);
    EXPECT_EQ(own->GetMeasureWndMode(), 1);
    EXPECT_EQ(own->GetMeasure(), nullptr);
    EXPECT_FALSE(own->SelectLineTool());
}

TEST_F(MeasureGlueTest, CountingNeedsAPictureAndLayersOnlyTheObject)
{
    CImageManager& m = *manager_;
    // Colour 2 is accepted and reported back as the current counter; current starts at 9 so the
    // change shows.
    EXPECT_EQ(m.SetCompteursColor(2), 1);
    m.SetCompteursName({"A", "B", "C", "D", "E"});
    std::vector<QString> names;
    std::vector<int> counts;
    std::vector<float> values;
    std::uint8_t current = 9;
    m.GetCompteursInfo(names, counts, values, &current);
    EXPECT_EQ(names, (std::vector<QString> {"A", "B", "C", "D", "E"}));
    EXPECT_EQ(current, 2);
    const QString xls = QString::fromStdString(folder_.File("counts.xls"));
    EXPECT_EQ(m.ExportCompteursToExcel(xls), 1);
    EXPECT_TRUE(QFile::exists(xls));

    // After the release, setting the colour and exporting both answer 0, no file appears, and the
    // info call leaves the name list empty.
    m.ReleaseImages();
    EXPECT_EQ(m.SetCompteursColor(3), 0);
    const QString none = QString::fromStdString(folder_.File("none.xls"));
    EXPECT_EQ(m.ExportCompteursToExcel(none), 0);
    EXPECT_FALSE(QFile::exists(none));
    names.clear();
    m.GetCompteursInfo(names, counts, values, &current);
    EXPECT_TRUE(names.empty());

    // Layers work without a picture.
    EXPECT_EQ(m.NewLayer("Cells"), 1);
    // A new measurement object already holds one layer, so adding one makes two.
    EXPECT_EQ(m.GetLayersNum(), 2);
    EXPECT_EQ(m.RenameLayer(1, "Nuclei"), 1);
    m.SetCurrentLayer(1);
    EXPECT_EQ(m.GetCurrentLayerIndex(), 1);
    m.SetCurrentLayer(0);
    m.SetLayerVisible(1, false);
    EXPECT_EQ(m.IsLayerVisible(1), 0);
    m.GetLayersName(names);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[1], "Nuclei");
    const std::string file = folder_.File("layers.msr");
    // Saving, then deleting layer 1, then loading the file back restores the count of two.
    EXPECT_EQ(m.SaveLayersAndMsrs(file.c_str()), 1);
    EXPECT_EQ(m.DeleteLayer(1), 1);
    EXPECT_EQ(m.GetLayersNum(), 1);
    EXPECT_EQ(m.LoadLayersAndMsrs(file.c_str()), 1);
    EXPECT_EQ(m.GetLayersNum(), 2);

    // A manager without a measurement object answers 0 to layer calls and has no layers.
    Manager own(CImageManager::NewInstance());
    EXPECT_EQ(own->NewLayer("Cells"), 0);
    EXPECT_EQ(own->GetLayersNum(), 0);
    EXPECT_EQ(own->SaveLayersAndMsrs(file.c_str()), 0);
}

// Reads the whole file into one string.
std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(RulerAttributeFile, DefaultsAndRoundTrip)
{
    // The ruler file does not exist yet; reading the attributes fills in defaults and must not
    // create the file or its folder.
    ScopedHome home;
    const std::filesystem::path file = picture::RulerAttributePath();
    ASSERT_FALSE(std::filesystem::exists(file));
    RulerAttribute ruler;
    {
        Manager m(CImageManager::NewInstance());
        m->GetRulerAttribute(&ruler);
        EXPECT_EQ(ruler.TransparentBK, 1);
        EXPECT_EQ(ruler.pen.style, PS_SOLID);
        EXPECT_EQ(ruler.pen.width, 1);
        EXPECT_EQ(ruler.pen.color, 0u);
        EXPECT_EQ(ruler.brush.style, BS_NULL);
        EXPECT_EQ(ruler.brush.color, 0xFEFFFFu);
        EXPECT_EQ(ruler.brush.hatch, 5u);
        EXPECT_EQ(ruler.major, 100);
        EXPECT_EQ(ruler.minor, (std::array<int, 10> {10, 10, 10, 10, 10, 10, 10, 10, 10, 10}));
    }
    EXPECT_FALSE(std::filesystem::exists(file)) << "the data folder is not made here";

    // A file without ColorBK gives the near-white default for it.
    PrepareDataFolder();
    std::ofstream(file) << "[RulerAttribute]\nTransparentBK=0\nColorRuler=255\n";
    {
        Manager m(CImageManager::NewInstance());
        m->GetRulerAttribute(&ruler);
        EXPECT_EQ(ruler.TransparentBK, 0);
        EXPECT_EQ(ruler.pen.color, 255u);
        EXPECT_EQ(ruler.brush.color, 0xFEFFFFu);
        // Every field is changed and written through SetRulerAttribute before the manager is
        // deleted.
        ruler.TransparentBK = 1;
        ruler.pen.color = 0x123456;
        ruler.brush.color = 0xABCDEF;
        m->SetRulerAttribute(&ruler);
    }
    // Written back whole, in order, as decimals.
    const std::string text = ReadText(file);
    // The decimals are the colours set above: 0x123456 is 1193046 and 0xABCDEF is 11259375. The
    // keys must appear in this order.
    const auto transparent = text.find("TransparentBK=1");
    const auto pen = text.find("ColorRuler=1193046");
    const auto background = text.find("ColorBK=11259375");
    ASSERT_NE(transparent, std::string::npos) << text;
    ASSERT_NE(pen, std::string::npos) << text;
    ASSERT_NE(background, std::string::npos) << text;
    EXPECT_LT(transparent, pen);
    EXPECT_LT(pen, background);
    // A fresh manager reads the written values back.
    Manager again(CImageManager::NewInstance());
    again->GetRulerAttribute(&ruler);
    EXPECT_EQ(ruler.TransparentBK, 1);
    EXPECT_EQ(ruler.pen.color, 0x123456u);
    EXPECT_EQ(ruler.brush.color, 0xABCDEFu);
}

} // namespace
