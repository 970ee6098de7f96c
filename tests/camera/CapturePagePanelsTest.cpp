// The Capture page with its exposure, colour, histogram and dye panels: each section
// carries its panel, every panel follows the page's reload, and the page is drawn with
// every section open for a colour and a mono camera (saved for looking at).
#include "CameraPanelsFixture.h"
#include "camera/CapturePageDlg.h"

#include "camera/ColorAdjustDlg.h"
#include "camera/DyeDlg.h"
#include "camera/ExposureDlg.h"
#include "camera/HistogramDlg.h"
#include "controls/PanelHeaderDlg.h"
#include "controls/SkinSlider.h"
#include "controls/TimeSpanEdit.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>

namespace {

class CapturePagePanelsTest : public CameraPanelsTest
{
protected:
    void TearDown() override
    {
        page.reset();
        CameraPanelsTest::TearDown();
    }
    void Make(const std::string& key)
    {
        page.reset();
        UseCamera(key, true);
        VlxCameraSetAeState(0);
        services.BindCapturePage(nullptr); // the page binds itself
        engine.SetDataFolder(dataFolder.path().toStdString() + "/");
        page = std::make_unique<CCapturePageDlg>(engine, services, &host);
        page->setGeometry(0, 0, 218, 1700);
        host.resize(220, 1700);
    }
    template <typename Panel>
    Panel* PanelOf(int section) const
    {
        // The panels are found by their template id (they carry no meta-object of their own).
        return dynamic_cast<Panel*>(page->Section(section)->findChild<QWidget*>(
            QString::number(Panel::IDD), Qt::FindDirectChildrenOnly));
    }

    QTemporaryDir dataFolder;
    CImageManager engine;
    std::unique_ptr<CCapturePageDlg> page;
};

TEST_F(CapturePagePanelsTest, EachSectionCarriesItsPanelAndTheReloadReachesThem)
{
    Make("mono");
    ASSERT_NE(PanelOf<CExposureDlg>(2), nullptr);
    ASSERT_NE(PanelOf<CColorAdjustDlg>(3), nullptr);
    ASSERT_NE(PanelOf<CHistogramDlg>(4), nullptr);
    ASSERT_NE(PanelOf<CDyeDlg>(6), nullptr);
    EXPECT_EQ(&services.ExposurePanel(), static_cast<IExposureDlg*>(PanelOf<CExposureDlg>(2)));
    EXPECT_EQ(&services.DyePanel(), static_cast<IDyeDlg*>(PanelOf<CDyeDlg>(6)));

    // The camera changes behind the panels; a reload shows it in each.
    VlxCameraSetAnalogGain(100);
    VlxCameraSetBlackLevel(7);
    VlxCameraSetExposureTimeMS(30000, 1);
    page->ReloadCameraPanels();
    EXPECT_EQ(PanelOf<CExposureDlg>(2)->Slider(CExposureDlg::IDC_GAIN).GetPos(), 100);
    EXPECT_EQ(PanelOf<CExposureDlg>(2)->TimeEntry().GetValue(), 30000u);
    EXPECT_EQ(PanelOf<CHistogramDlg>(4)->BlackLevel().GetPos(), 7);
    EXPECT_TRUE(PanelOf<CDyeDlg>(6)->Control(CDyeDlg::IDC_DYE)->isEnabled());

    // Stopped: the next reload disables them.
    VlxCameraUnInit();
    page->ReloadCameraPanels();
    EXPECT_FALSE(PanelOf<CExposureDlg>(2)->Control(CExposureDlg::IDC_GAIN)->isEnabled());
    EXPECT_FALSE(PanelOf<CHistogramDlg>(4)->Control(CHistogramDlg::IDC_APPLY)->isEnabled());
    EXPECT_FALSE(PanelOf<CDyeDlg>(6)->Control(CDyeDlg::IDC_DYE)->isEnabled());
    EXPECT_FALSE(PanelOf<CColorAdjustDlg>(3)->Control(CColorAdjustDlg::IDC_GAMMA)->isEnabled());
}

TEST_F(CapturePagePanelsTest, ThePageWithEverySectionOpenIsDrawn)
{
    const QString folder = QDir::tempPath() + QStringLiteral("/panels-shots");
    QDir().mkpath(folder);
    for (const char* key : {"colour", "mono"}) {
        Make(key);
        VlxSimPumpFrames(2);
        page->ReloadCameraPanels();
        for (int i = 0; i < page->SectionCount(); ++i)
            page->Section(i)->SetExpanded(1);
        page->LayoutPanels();
        host.show();
        Pump();
        const QImage shot = page->grab().toImage();
        shot.save(folder + QStringLiteral("/capture-page-%1.png").arg(QString::fromLatin1(key)));
        EXPECT_TRUE(HasContent(shot));
        host.hide();
    }
}

} // namespace
