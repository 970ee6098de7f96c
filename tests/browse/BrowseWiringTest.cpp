// The browsing panels inside the running program: the start-up lists the capture folder in
// the strip, a tab switch marks the current picture, a capture worker's files appear, and
// the Browse tab over a folder of mixed files is photographed (into the test's temporary
// folder) for a person to look at.
#include "BrowseFixture.h"

#include "app/HarrowbyApp.h"
#include "app/HarrowbyDoc.h"
#include "app/HostViews.h"
#include "app/ManageView.h"
#include "browse/BrowsePageDlg.h"
#include "browse/BrowseToolBarDlg.h"
#include "browse/ImageExtension.h"
#include "browse/ImageFolderDlg.h"
#include "browse/ThumbnailStripDlg.h"
#include "platform/cameramgr/AviWriter.h"
#include "platform/cameramgr/CameraRecords.h"
#include "platform/cameramgr/VlxCamera.h"
#include "platform/cameramgr/VlxSimulation.h"

#include <QPainter>

#include <iostream>
#include <thread>

namespace browse_test {
namespace {

// A picture with something to see: a gradient sky, a disc and a bar in its own colours.
bool WriteScene(const std::string& path, int width, int height, int hue)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, QColor::fromHsv(hue, 90, 250));
    sky.setColorAt(1, QColor::fromHsv((hue + 40) % 360, 200, 120));
    painter.fillRect(image.rect(), sky);
    painter.setBrush(QColor::fromHsv((hue + 180) % 360, 220, 230));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPoint(width / 3, height / 2), height / 4, height / 4);
    painter.fillRect(QRect(width / 2, height * 2 / 3, width / 3, height / 8), Qt::white);
    painter.end();
    CxImage picture;
    return picture.CreateFromQImage(image) && picture.Save(path);
}

class BrowseWiring : public BrowseTest
{
protected:
    void SetUp() override
    {
        VlxSimReset({"none", false, true, {}});
        CaptureConfig config;
        VlxCameraGetMgrParameter(&record_);
        config = record_.captureConfig;
        config.folder = folder_.string();
        VlxCameraSetCameraCaptureConfig(&config);
    }
    void TearDown() override { VlxSimReset({"", false, true, {}}); }

    void WriteMixedFolder()
    {
        const struct
        {
            const char* name;
            int width;
            int height;
            int hue;
        } scenes[] = {
            {"cells_01.jpg", 1600, 1200, 200},
            {"cells_02.png", 640, 480, 20},
            {"tissue.bmp", 480, 640, 100},
            {"stain.tif", 800, 600, 300},
            {"small.gif", 50, 40, 60},
        };
        for (const auto& s : scenes)
            ASSERT_TRUE(WriteScene(Path(s.name), s.width, s.height, s.hue)) << s.name;
        CxImage frame;
        ASSERT_TRUE(frame.Create(64, 48, 24));
        AviWriter writer;
        ASSERT_TRUE(writer.Open(folder_, 64, 48, 25.0, FOURCC_DIB));
        ASSERT_TRUE(writer.AddFrame(frame));
        ASSERT_TRUE(writer.Finish([&](int) { return folder_ / "recording.avi"; }));
        std::ofstream(Path("sensor.raw")) << std::string(4096, '\x40');
        std::ofstream(Path("notes.txt")) << "not listed";
    }

    CHarrowbyApp::Options AppOptions()
    {
        CHarrowbyApp::Options options;
        options.frame.watchSystemDevices = false;
        options.runtimeFolder = runtime_.path();
        // The settings folder of the tests' home is shared with any other run.
        options.settingsFolder = runtime_.path();
        options.engine = &engine_;
        return options;
    }

    QTemporaryDir runtime_;
    CameraMgrParameter record_;
};

TEST_F(BrowseWiring, StartUpTabSwitchCapturesAndTheBrowseTab)
{
    WriteMixedFolder();
    MessageLog messages(IDOK); // "No Camera!"
    CHarrowbyApp app(AppOptions());
    ASSERT_EQ(app.InitInstance({QStringLiteral("quillmoor")}), 1);
    CMainFrame& frame = *app.GetMainFrame();
    Services& services = app.GetServices();

    // The start-up listed the capture folder in the strip and opened a picture of it.
    auto* strip = dynamic_cast<CThumbnailStripDlg*>(&services.ThumbnailStrip());
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->parentWidget(), &frame.ImageListView());
    CThumbnailListCtrl& list = strip->List();
    EXPECT_EQ(list.GetFolder().toStdString(), folder_.string() + "/");
    EXPECT_EQ(list.GetCount(), 7) << "five pictures, the video and the raw file";
    EXPECT_NE(dynamic_cast<CBrowseToolBarDlg*>(&services.BrowseToolBar()), nullptr);
    EXPECT_FALSE(services.BrowseToolBar().GetWidget()->isVisible())
        << "the live tool bar has its place on the Capture tab";
    EXPECT_EQ(services.ImageFolderPanel().GetPath().toStdString(), folder_.string());

    // The Browse tab shows the browse tool bar and marks the current picture.
    frame.ManageView().SelectTab(IManageView::kBrowseTab);
    EXPECT_TRUE(services.BrowseToolBar().GetWidget()->isVisible());
    const std::string first = list.Model().File(0);
    ImageInfo info;
    if (!IsVideoOrRawFile(first)) {
        engine_.GetImageInfo(&info);
        EXPECT_EQ(info.path, first);
        EXPECT_EQ(strip->CaptionText().toStdString(), " Current Picture:" + info.fileName);
    }
    // Open the JPEG as a click would.
    const int jpeg = list.Model().IndexOf(Path("cells_01.jpg"));
    ASSERT_GE(jpeg, 0);
    list.SetPageStart(jpeg);
    strip->OnClickThumbnail(jpeg - list.GetPageStart());
    engine_.GetImageInfo(&info);
    EXPECT_EQ(info.path, Path("cells_01.jpg"));
    EXPECT_EQ(app.GetDocument()->GetOpenRequestIndex(), jpeg);

    // A capture worker's files come in through the list from its own thread.
    ASSERT_TRUE(WriteScene(Path("capture_0001.jpg"), 1280, 960, 150));
    std::thread worker([&] {
        services.ThumbnailStrip().GetList().AddOrReplaceFile(
            QString::fromStdString(Path("capture_0001.jpg")), 1);
    });
    worker.join();
    Pump();
    EXPECT_EQ(list.Model().File(0), Path("capture_0001.jpg"));
    strip->RefreshStrip();

    // The Browse tab as the user sees it.
    frame.setWindowState(Qt::WindowNoState);
    frame.resize(1280, 800);
    Pump();
    list.SetPageStart(0);
    ASSERT_TRUE(list.WaitForThumbnails(30000));
    Pump();
    const QImage shot = Screenshot(&frame, QStringLiteral("browse"), QStringLiteral("browse_tab"));
    std::cout << "screenshot: " << ::testing::TempDir() << "browse/browse_tab.png\n";
    EXPECT_TRUE(HasContent(shot));
    // The next page holds the rest: the raw file among them.
    strip->OnPageNext();
    ASSERT_TRUE(list.WaitForThumbnails(30000));
    Pump();
    Screenshot(&frame, QStringLiteral("browse"), QStringLiteral("browse_tab_next_page"));
    app.ExitInstance();
}

} // namespace
} // namespace browse_test
