// The picture pane and the multi-view container on real pictures: the picture window and
// scroll ranges for a zoom, scrolling by the bars and by dragging, loading the strip's
// current picture, and the panes' layout.
#include "ImagingFakes.h"

#include "imaging/ImagePaneDlg.h"
#include "imaging/MultiViewDlg.h"
#include "picture/ImageManager.h"
#include "platform/imagekit/CxImage.h"
#include "support/WidgetTestSupport.h"

#include "../picture/PictureTestSupport.h"

#include <gtest/gtest.h>

namespace {

using imaging::ScrollRequest;
using imaging_test::Q;
using picture_test::FlatPicture;
using picture_test::TempFolder;

std::string WriteFlat(
    const TempFolder& folder, const std::string& name, int width, int height, std::uint8_t value)
{
    CxImage picture = FlatPicture(width, height, value);
    const std::string path = folder.File(name);
    EXPECT_TRUE(picture.Save(path));
    return path;
}

class PanesTest : public ::testing::Test
{
protected:
    imaging_test::Shell shell_;
    TempFolder folder_;
};

TEST_F(PanesTest, AZoomedPictureSizesThePictureWindowAndTheScrollRanges)
{
    CImagePaneDlg pane(shell_.services);
    pane.resize(320, 240);
    ASSERT_NE(pane.GetEngine(), nullptr);
    EXPECT_EQ(pane.LoadFile(Q(WriteFlat(folder_, "big.png", 1003, 755, 120)), 0), 1);
    EXPECT_LT(pane.GetZoom(), 1.0f) << "a load fits the picture into the pane";

    pane.SetZoom(1.0f);
    EXPECT_EQ(pane.PictureWindow()->size(), QSize(1000, 752));
    EXPECT_EQ(pane.HorizontalAxis().maximum, 99);
    EXPECT_EQ(pane.VerticalAxis().maximum, 74);
    EXPECT_EQ(pane.HorizontalAxis().page, pane.ClientArea()->width() / 10);

    // Three lines forward, then a page back: to the start, the content 30 pixels back.
    for (int i = 0; i < 3; ++i)
        pane.OnHScroll(ScrollRequest::LineForward);
    EXPECT_EQ(pane.PictureWindow()->x(), -30);
    pane.OnHScroll(ScrollRequest::PageBack);
    EXPECT_EQ(pane.HorizontalAxis().position, 0);
    EXPECT_EQ(pane.PictureWindow()->x(), 0);

    pane.OnVScroll(ScrollRequest::Last);
    EXPECT_EQ(pane.PictureWindow()->y(), -10 * pane.VerticalAxis().Last());
    pane.OnVScroll(ScrollRequest::First);
    EXPECT_EQ(pane.PictureWindow()->y(), 0);

    // A fit brings the scroll ranges back to a picture that fits.
    pane.ZoomToFit();
    EXPECT_FALSE(pane.HorizontalAxis().CanScroll());
    EXPECT_FALSE(pane.VerticalAxis().CanScroll());
}

TEST_F(PanesTest, DraggingScrollsByTheDistanceFromThePressPoint)
{
    CImagePaneDlg pane(shell_.services);
    pane.resize(320, 240);
    ASSERT_EQ(pane.LoadFile(Q(WriteFlat(folder_, "big.png", 1200, 900, 90)), 0), 1);
    pane.SetZoom(1.0f);
    pane.OnHScroll(ScrollRequest::ThumbTrack, 5);
    ASSERT_EQ(pane.PictureWindow()->x(), -50);
    QWidget* client = pane.ClientArea();

    Press(client, {100, 100});
    Move(client, {149, 100}, Qt::LeftButton);
    EXPECT_EQ(pane.HorizontalAxis().position, 5) << "49 pixels scroll nothing";

    // 120 pixels right: two units on every move, until the start.
    const int expected[] = {3, 1, 0, 0};
    for (int position : expected) {
        Move(client, {220, 100}, Qt::LeftButton);
        EXPECT_EQ(pane.HorizontalAxis().position, position);
        EXPECT_EQ(pane.PictureWindow()->x(), -10 * position);
    }
    // Without the button held nothing moves.
    Move(client, {0, 100}, Qt::NoButton);
    EXPECT_EQ(pane.HorizontalAxis().position, 0);
}

TEST_F(PanesTest, ASmallPictureIsDrawnCentredWithBothBarsDisabled)
{
    CImagePaneDlg pane(shell_.services);
    pane.resize(320, 240);
    ASSERT_EQ(pane.LoadFile(Q(WriteFlat(folder_, "small.png", 40, 30, 250)), 0), 1);
    pane.SetZoom(1.0f);
    EXPECT_FALSE(pane.HorizontalAxis().CanScroll());
    EXPECT_FALSE(pane.VerticalAxis().CanScroll());

    // Dragging a picture that fits moves nothing.
    Press(pane.ClientArea(), {10, 10});
    Move(pane.ClientArea(), {300, 200}, Qt::LeftButton);
    EXPECT_EQ(pane.PictureWindow()->pos(), QPoint(0, 0));

    const QImage shot
        = Screenshot(pane.ClientArea(), QStringLiteral("panes"), QStringLiteral("small"));
    const QPoint centre(shot.width() / 2, shot.height() / 2);
    EXPECT_EQ(shot.pixel(centre), qRgb(250, 250, 250));
    EXPECT_EQ(shot.pixel(2, 2), qRgb(189, 189, 189));
}

TEST_F(PanesTest, TheStripsCurrentPictureIsLoadedWhateverTheMainViewHolds)
{
    // Six pictures of different widths, four to a page; the strip's current one is the
    // second of its second page, while the main view holds another picture (on the Capture
    // tab, the blank measurement canvas).
    for (int i = 0; i < 6; ++i)
        shell_.strip.list.files.push_back(
            Q(WriteFlat(folder_, "p" + std::to_string(i) + ".png", 40 + 4 * i, 30, 50)));
    ASSERT_EQ(shell_.shared.LoadImage(shell_.strip.list.files[0].toStdString().c_str(), 1), 1);
    shell_.strip.currentPage = 1;
    shell_.strip.currentSlot = 1;

    CImagePaneDlg pane(shell_.services);
    pane.resize(320, 240);
    EXPECT_EQ(pane.LoadCurrentListImage(), 1);
    int width = 0;
    int height = 0;
    pane.GetEngine()->GetImageSize(&width, &height);
    EXPECT_EQ(width, 60);

    // A video or raw file, or a place past the list's end, leaves the pane empty with a
    // picture window of nothing.
    const struct
    {
        const char* name;
        const char* appended;
        int slot;
    } empty[] = {
        {"a video", "clip.avi", 2},
        {"a raw frame", "frame.raw", 3},
        {"past the end", nullptr, 3},
    };
    for (const auto& c : empty) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(pane.LoadCurrentListImage(), 1);
        if (c.appended != nullptr)
            shell_.strip.list.files.push_back(Q(folder_.File(c.appended)));
        else
            shell_.strip.list.files.pop_back();
        shell_.strip.currentSlot = c.slot;
        EXPECT_EQ(pane.LoadCurrentListImage(), 0);
        EXPECT_FALSE(pane.GetEngine()->HasImage());
        EXPECT_EQ(pane.PictureWindow()->size(), QSize(0, 0));
        shell_.strip.currentSlot = 1;
    }

    // With an empty list nothing is loaded.
    shell_.strip.list.files.clear();
    shell_.strip.currentPage = 0;
    shell_.strip.currentSlot = 0;
    EXPECT_EQ(pane.LoadCurrentListImage(), 0);
}

TEST_F(PanesTest, AFailedLoadAndOperationsWithoutAPictureLeaveThePaneEmpty)
{
    CImagePaneDlg pane(shell_.services);
    pane.resize(200, 150);
    EXPECT_EQ(pane.LoadFile(Q(folder_.File("missing.png")), 0), 0);
    EXPECT_FALSE(pane.GetEngine()->HasImage());
    pane.SetZoom(2.0f);
    pane.FlipHorizontal();
    pane.FlipVertical();
    pane.ZoomToFit();
    EXPECT_FALSE(pane.PictureWindow()->isVisibleTo(&pane));
    const QImage shot = Screenshot(&pane, QStringLiteral("panes"), QStringLiteral("empty"));
    EXPECT_EQ(shot.pixel(5, 5), qRgb(189, 189, 189));
}

TEST_F(PanesTest, TheContainerLaysOutTwoOrFourPanesInIntegerHalves)
{
    CMultiViewDlg container(shell_.services);
    container.resize(401, 301);
    EXPECT_EQ(container.CreatePanes(2), 1);
    std::vector<IImagePaneDlg*> panes;
    container.GetPanes(panes);
    ASSERT_EQ(panes.size(), 4u);
    const QRect expected[]
        = {{0, 0, 200, 150}, {200, 0, 200, 150}, {0, 150, 200, 150}, {200, 150, 200, 150}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(panes[i]->GetWidget()->geometry(), expected[i]);
        EXPECT_NE(panes[i]->GetEngine(), nullptr);
    }
    // Each pane is a picture engine of its own.
    EXPECT_NE(panes[0]->GetEngine(), panes[1]->GetEngine());
    EXPECT_NE(panes[0]->GetEngine(), &shell_.shared);

    ASSERT_EQ(panes[1]->LoadFile(Q(WriteFlat(folder_, "a.png", 64, 48, 200)), 0), 1);
    ASSERT_EQ(panes[2]->LoadFile(Q(WriteFlat(folder_, "b.png", 64, 48, 60)), 0), 1);
    container.show();
    const QImage shot = Screenshot(&container, QStringLiteral("panes"), QStringLiteral("four"));
    EXPECT_TRUE(HasContent(shot));

    container.resize(301, 200);
    EXPECT_EQ(container.CreatePanes(1), 1);
    container.GetPanes(panes);
    ASSERT_EQ(panes.size(), 2u);
    EXPECT_EQ(panes[0]->GetWidget()->geometry(), QRect(0, 0, 150, 200));
    EXPECT_EQ(panes[1]->GetWidget()->geometry(), QRect(150, 0, 150, 200));
    Screenshot(&container, QStringLiteral("panes"), QStringLiteral("two"));

    container.DestroyPanes();
    container.GetPanes(panes);
    EXPECT_TRUE(panes.empty());
    container.DestroyPanes();
    EXPECT_EQ(container.CreatePanes(0), 1);
    container.GetPanes(panes);
    EXPECT_TRUE(panes.empty());
}

} // namespace
