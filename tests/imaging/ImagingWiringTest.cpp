// The Image page inside the running program: the tab carries it, the document's open
// resets its panels, and the tab, the levels editor and the stitching window are
// photographed (into the test's temporary folder) for a person to look at.
#include "ImagingFixture.h"

#include "app/HarrowbyApp.h"
#include "app/HarrowbyDoc.h"
#include "app/MainFrame.h"
#include "app/ManageView.h"
#include "controls/PanelHeaderDlg.h"
#include "controls/SkinButton.h"
#include "controls/SkinEdit.h"
#include "controls/SkinSlider.h"
#include "imaging/ImageAdjustDlg.h"
#include "imaging/ImageLabelDlg.h"
#include "imaging/ImagePageDlg.h"
#include "imaging/LevelsDlg.h"
#include "imaging/StitchProgressDlg.h"
#include "platform/cameramgr/CameraRecords.h"
#include "platform/cameramgr/VlxCamera.h"
#include "platform/cameramgr/VlxSimulation.h"
#include "platform/ui/MessageBox.h"

#include <QPainter>

#include <iostream>

namespace imaging_test {
namespace {

class ImagingWiring : public ImagingTest
{
protected:
    void SetUp() override
    {
        ImagingTest::SetUp();
        VlxSimReset({"none", false, true, {}});
        CameraMgrParameter record;
        VlxCameraGetMgrParameter(&record);
        CaptureConfig config = record.captureConfig;
        config.folder = File("");
        VlxCameraSetCameraCaptureConfig(&config);
        QImage scene(800, 600, QImage::Format_RGB32);
        QPainter painter(&scene);
        QLinearGradient sky(0, 0, 0, 600);
        sky.setColorAt(0, QColor(40, 70, 140));
        sky.setColorAt(1, QColor(220, 190, 120));
        painter.fillRect(scene.rect(), sky);
        painter.setBrush(QColor(230, 90, 80));
        painter.drawEllipse(QPoint(300, 300), 120, 120);
        painter.end();
        CxImage picture;
        ASSERT_TRUE(picture.CreateFromQImage(scene) && picture.Save(File("scene.png")));
    }
    void TearDown() override
    {
        VlxSimReset({"", false, true, {}});
        ImagingTest::TearDown();
    }

    CHarrowbyApp::Options AppOptions()
    {
        CHarrowbyApp::Options options;
        options.frame.watchSystemDevices = false;
        options.runtimeFolder = runtime.path();
        // The settings folder of the tests' home is shared with any other run.
        options.settingsFolder = runtime.path();
        options.engine = &engine;
        return options;
    }

    QTemporaryDir runtime;
};

TEST_F(ImagingWiring, TheImageTabCarriesThePageAndAnOpenResetsItsPanels)
{
    ScopedMessageBoxSink sink([](const QString&, UINT) { return IDOK; }); // "No Camera!"
    CHarrowbyApp app(AppOptions());
    ASSERT_EQ(app.InitInstance({QStringLiteral("quillmoor")}), 1);
    CMainFrame& frame = *app.GetMainFrame();
    Services& services = app.GetServices();

    auto* page = dynamic_cast<CImagePageDlg*>(frame.ManageView().GetImagePage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(&services.ImagePage(), static_cast<IImagePageDlg*>(page));
    CImageAdjustDlg* adjust = page->AdjustPanel();
    CImageLabelDlg* label = page->LabelPanel();

    frame.ManageView().SelectTab(IManageView::kImageTab);
    EXPECT_TRUE(page->isVisible());

    // Moved but not asked of the engine, so the open has no edit to ask about.
    adjust->Slider(1006)->SetPos(150);
    adjust->UpdateValueTexts();
    ASSERT_EQ(adjust->ValueEdit(1156)->text(), QStringLiteral("1.50"));
    Click(label->DateCheck());
    label->CaptionEdit()->setText(QStringLiteral("old"));
    ASSERT_EQ(
        app.GetDocument()->OnOpenDocument(File("scene.png").c_str(), OpenOrigin::UserChoice), 1);
    EXPECT_EQ(adjust->ValueEdit(1156)->text(), QStringLiteral("1.00"));
    EXPECT_EQ(label->DateCheck()->GetCheck(), 0);
    EXPECT_TRUE(label->CaptionEdit()->text().isEmpty());

    // The tab as the user sees it, then with every section open and a caption stamped.
    frame.setWindowState(Qt::WindowNoState);
    frame.resize(1280, 800);
    Pump();
    const QImage shot = Screenshot(&frame, QStringLiteral("imaging"), QStringLiteral("image_tab"));
    EXPECT_TRUE(HasContent(shot));
    for (CPanelHeaderDlg* section : page->Sections())
        section->SetExpanded(1);
    label->CaptionEdit()->setText(QStringLiteral("Sample 12"));
    Click(label->DateCheck());
    Pump();
    Screenshot(&frame, QStringLiteral("imaging"), QStringLiteral("image_tab_all_sections"));
    page->OnVScroll(7); // to the bottom
    Pump();
    Screenshot(&frame, QStringLiteral("imaging"), QStringLiteral("image_tab_scrolled"));

    CLevelsDlg levels(engine);
    levels.show();
    Pump();
    Screenshot(&levels, QStringLiteral("imaging"), QStringLiteral("levels"));
    levels.reject();
    CStitchProgressDlg progress(adjust->GetSafeHwnd());
    progress.show();
    progress.StartProgress();
    Pump();
    Screenshot(&progress, QStringLiteral("imaging"), QStringLiteral("stitch_progress"));
    std::cout << "screenshots: " << ::testing::TempDir() << "imaging/\n";
    app.ExitInstance();
}

} // namespace
} // namespace imaging_test
