// The picture view's adjustment worker: one display update per pending adjustment, a
// request without a picture that never spins, and a teardown in the middle of a render.
#include "ShellFakes.h"

#include "app/HarrowbyView.h"
#include "picture/ImageManager.h"
#include "support/WidgetTestSupport.h"

#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace {

class PictureViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        QImage image(64, 48, QImage::Format_RGB888);
        image.fill(Qt::gray);
        path_ = folder_.filePath(QStringLiteral("grey.png")).toStdString();
        ASSERT_TRUE(image.save(QString::fromStdString(path_)));
        browse_.BindTo(services_);
    }

    // The display updates the view handled: each one shows the zoom in the browse tool bar.
    long Updates() const { return CountOf(log_, "Browse.ShowZoomPercent"); }

    QTemporaryDir folder_;
    std::string path_;
    CallLog log_;
    FakeBrowsePanels browse_ {log_};
    Services services_;
    CImageManager engine_;
};

TEST_F(PictureViewTest, APendingAdjustmentGivesExactlyOneDisplayUpdate)
{
    CHarrowbyView::Options options;
    options.startWorker = false;
    CHarrowbyView view(engine_, services_, options, nullptr);
    ASSERT_EQ(engine_.LoadImage(path_.c_str(), 1), 1);

    EXPECT_FALSE(view.Worker().Step()) << "nothing is pending yet";
    engine_.SetBrightness(30);
    EXPECT_TRUE(view.Worker().Step());
    EXPECT_FALSE(view.Worker().Step()) << "the render applied everything requested";
    EXPECT_EQ(Updates(), 0) << "the view hears of it on its own thread only";
    Pump();
    EXPECT_EQ(Updates(), 1);

    // The same value again is nothing new; a second change gives a second update.
    engine_.SetBrightness(30);
    EXPECT_FALSE(view.Worker().Step());
    engine_.SetContrast(10);
    engine_.SetGamma(120);
    EXPECT_TRUE(view.Worker().Step());
    EXPECT_FALSE(view.Worker().Step());
    Pump();
    EXPECT_EQ(Updates(), 2);
}

TEST_F(PictureViewTest, ARequestWhosePictureIsGoneRendersNothing)
{
    int renders = 0;
    CHarrowbyView::Options options;
    options.startWorker = false;
    options.render = [&] {
        ++renders;
        return engine_.ApplyPendingAdjustments();
    };
    CHarrowbyView view(engine_, services_, options, nullptr);
    ASSERT_EQ(engine_.LoadImage(path_.c_str(), 1), 1);
    engine_.SetSaturation(50);
    ASSERT_EQ(engine_.LoadImage("", 1), 0); // the picture goes, the request stays
    ASSERT_TRUE(engine_.IsSaturationPending());
    // The worker rests between such steps instead of spinning on them.
    EXPECT_FALSE(view.Worker().Step());
    EXPECT_EQ(renders, 1);
    Pump();
    EXPECT_EQ(Updates(), 0);
}

TEST_F(PictureViewTest, DestroyingTheViewDuringARenderWaitsForItWithoutDeadlock)
{
    std::mutex mutex;
    std::condition_variable changed;
    bool started = false;
    std::atomic<bool> finished {false};
    CHarrowbyView::Options options;
    AdjustWorker* worker = nullptr;
    options.render = [&] {
        {
            std::lock_guard lock(mutex);
            started = true;
        }
        changed.notify_all();
        // The render lasts until the view is being torn down.
        while (!worker->StopRequested())
            std::this_thread::yield();
        const int result = engine_.ApplyPendingAdjustments();
        finished = true;
        return result;
    };
    auto* view = new CHarrowbyView(engine_, services_, options, nullptr);
    worker = &view->Worker();
    ASSERT_EQ(engine_.LoadImage(path_.c_str(), 1), 1);
    engine_.SetBrightness(-20);
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return started; });
    }
    delete view;
    EXPECT_TRUE(finished) << "the render ended before the view was gone";
    // The notice the render posted to the dead view is dropped.
    Pump();
    EXPECT_EQ(Updates(), 0);
}

TEST_F(PictureViewTest, PrintingPutsThePrintListsPageOnThePrinterWithOrWithoutAPicture)
{
    CHarrowbyView::Options options;
    options.startWorker = false;
    CHarrowbyView view(engine_, services_, options, nullptr);
    ASSERT_EQ(engine_.AddToPrintList(path_.c_str()), 1);
    // The page is the print list's, so whether the view shows a picture changes nothing.
    for (const bool pictureOpen : {false, true}) {
        SCOPED_TRACE(pictureOpen ? "picture open" : "no picture");
        if (pictureOpen) {
            ASSERT_EQ(engine_.LoadImage(path_.c_str(), 1), 1);
        }
        QPrinter printer(QPrinter::ScreenResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString pdf = folder_.filePath(
            pictureOpen ? QStringLiteral("shown.pdf") : QStringLiteral("none.pdf"));
        printer.setOutputFileName(pdf);
        view.PrintTo(printer);
        QFile file(pdf);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray content = file.readAll();
        EXPECT_TRUE(content.startsWith("%PDF"));
        // The page carries the picture: an image object, not just an empty page.
        EXPECT_TRUE(content.contains("/Image")) << content.size();
    }
}

} // namespace
