// Drawing single thumbnail cells: the film strip of a video, read from its header alone
// (no frame, no file written beside it), pictures fitted into the cell, and placeholders.
#include "BrowseFixture.h"

#include "browse/ThumbnailRenderer.h"
#include "browse/ThumbnailStripDlg.h"
#include "platform/cameramgr/AviWriter.h"
#include "platform/cameramgr/CameraRecords.h"
#include "resources/MessageIds.h"
#include "support/FifoTrap.h"
#include "support/PeakMemory.h"
#include "support/SparseFile.h"

#include <set>

namespace browse_test {
namespace {

const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kGrey = qRgb(149, 149, 149);
const QRgb kBand = qRgb(44, 44, 44);

std::set<std::string> FilesIn(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

class ThumbnailRender : public BrowseTest
{
protected:
    std::string WriteAvi(const std::string& name)
    {
        CxImage frame;
        EXPECT_TRUE(frame.Create(32, 24, 24));
        AviWriter writer;
        EXPECT_TRUE(writer.Open(folder_, 32, 24, 25.0, FOURCC_DIB));
        EXPECT_TRUE(writer.AddFrame(frame));
        EXPECT_TRUE(writer.Finish([&](int) { return folder_ / name; }));
        return Path(name);
    }
    ThumbnailPlaceholders placeholders_ = ThumbnailPlaceholders::LoadFromSkin();
};

TEST_F(ThumbnailRender, FilmStripPixels)
{
    const QImage cell = RenderFilmStripCell(100, 80);
    ASSERT_EQ(cell.size(), QSize(100, 80));
    const struct
    {
        int x;
        int y;
        QRgb colour;
        const char* what;
    } pixels[] = {
        {0, 40, kGrey, "frame, left"},
        {99, 40, kGrey, "frame, right"},
        {50, 0, kGrey, "frame, top"},
        {50, 79, kGrey, "frame, bottom"},
        {1, 1, kBand, "top band"},
        {3, 3, kWhite, "first hole's corner"},
        {6, 6, kWhite, "first hole's far corner"},
        {7, 5, kBand, "between holes"},
        {2, 5, kBand, "before the first hole"},
        {93, 3, kWhite, "tenth hole"},
        {97, 5, kBand, "after the tenth hole"},
        {50, 8, kBand, "the band's last row"},
        {50, 9, kWhite, "between the bands"},
        {50, 70, kWhite, "between the bands, low"},
        {50, 71, kBand, "bottom band"},
        {53, 73, kWhite, "a bottom hole"},
        {53, 77, kBand, "below the bottom holes"},
    };
    for (const auto& p : pixels)
        EXPECT_EQ(cell.pixel(p.x, p.y), p.colour) << p.what;
}

TEST_F(ThumbnailRender, VideoCellsComeFromTheHeaderAndTouchNothing)
{
    const std::string video = WriteAvi("x.avi");
    // The user's own picture under the name a frame grab would once have used.
    ASSERT_TRUE(WritePicture(Path("x.avi.bmp"), 20, 10, 1, 2, 3));
    const std::string before = ReadFile(Path("x.avi.bmp"));
    const auto modified = fs::last_write_time(Path("x.avi.bmp"));
    const std::set<std::string> files = FilesIn(folder_);

    EXPECT_EQ(RenderThumbnail(video, 100, 80, placeholders_), RenderFilmStripCell(100, 80));
    EXPECT_EQ(ReadFile(Path("x.avi.bmp")), before);
    EXPECT_EQ(fs::last_write_time(Path("x.avi.bmp")), modified);
    EXPECT_EQ(FilesIn(folder_), files) << "nothing written beside the video";

    // A folder that takes no file still shows the video.
    {
        ReadOnlyFolder locked(folder_);
        ScopedNoFileOverride user;
        EXPECT_EQ(RenderThumbnail(video, 100, 80, placeholders_), RenderFilmStripCell(100, 80));
    }
    // A renamed picture, a missing file and a file that is not there as a regular file:
    // the notice of a video that cannot be opened.
    ASSERT_TRUE(WritePicture(Path("photo.png"), 16, 16, 9, 9, 9));
    fs::rename(Path("photo.png"), Path("renamed.avi"));
    const QImage notice = RenderThumbnail(Path("renamed.avi"), 100, 80, placeholders_);
    EXPECT_NE(notice, RenderFilmStripCell(100, 80));
    EXPECT_TRUE(HasContent(notice));
    EXPECT_EQ(RenderThumbnail(Path("gone.avi"), 100, 80, placeholders_), notice);
    // A pipe under a video's or a picture's name is never waited on.
    test_support::FifoTrap videoPipe(Path("pipe.avi")), picturePipe(Path("pipe.jpg"));
    ASSERT_TRUE(videoPipe.Made() && picturePipe.Made());
    EXPECT_EQ(RenderThumbnail(Path("pipe.avi"), 100, 80, placeholders_), notice);
    EXPECT_EQ(RenderThumbnail(Path("pipe.jpg"), 100, 80, placeholders_),
        RenderThumbnail(Path("gone.jpg"), 100, 80, placeholders_));
    EXPECT_FALSE(videoPipe.Tripped() || picturePipe.Tripped());
}

TEST_F(ThumbnailRender, PicturesAndPlaceholders)
{
    // 640 x 480 lands at (0, 5)-(100, 80); 50 x 40 at (25, 23)-(75, 63), not enlarged.
    ASSERT_TRUE(WritePicture(Path("wide.jpg"), 640, 480, 0, 0, 255));
    const QImage wide = RenderThumbnail(Path("wide.jpg"), 100, 80, placeholders_);
    EXPECT_EQ(wide.pixel(50, 4), kGrey);
    EXPECT_GE(qRed(wide.pixel(50, 5)), 250) << "the picture's first row";
    EXPECT_LE(qGreen(wide.pixel(50, 5)), 5);
    ASSERT_TRUE(WritePicture(Path("small.png"), 50, 40, 0, 255, 0));
    const QImage small = RenderThumbnail(Path("small.png"), 100, 80, placeholders_);
    EXPECT_EQ(small.pixel(24, 40), kGrey);
    EXPECT_EQ(small.pixel(25, 23), qRgb(0, 255, 0));
    EXPECT_EQ(small.pixel(74, 62), qRgb(0, 255, 0));
    EXPECT_EQ(small.pixel(75, 40), kGrey);
    EXPECT_EQ(small.pixel(50, 63), kGrey);

    // Every raw file looks the same, whatever it holds.
    std::ofstream(Path("a.raw")) << "one";
    std::ofstream(Path("b.RAW")) << std::string(9000, '\xff');
    const QImage raw = RenderThumbnail(Path("a.raw"), 100, 80, placeholders_);
    EXPECT_EQ(RenderThumbnail(Path("b.RAW"), 100, 80, placeholders_), raw);
    EXPECT_TRUE(HasContent(raw));

    // A name that is no picture gets an empty framed cell.
    const QImage other = RenderThumbnail(Path("readme.txt"), 100, 80, placeholders_);
    EXPECT_EQ(other.pixel(50, 40), kWhite);
    EXPECT_EQ(other.pixel(0, 40), kGrey);

    // Without the skin's placeholders an unreadable picture is a grey framed cell.
    const QImage bare = RenderThumbnail(Path("missing.jpg"), 100, 80, ThumbnailPlaceholders {});
    EXPECT_EQ(bare.pixel(50, 40), kGrey);
}

TEST_F(ThumbnailRender, AFileLargerThanAnyPictureShowsAsDamagedAndIsNotRead)
{
    // A complete small picture with gigabytes of nothing after it, as a sparse file.
    constexpr std::uint64_t kHugeFile = 4ull << 30;
    CxImage small;
    ASSERT_TRUE(small.Create(64, 48, 24));
    std::vector<std::uint8_t> bmp;
    ASSERT_TRUE(small.Encode(bmp, ImageFormat::Bmp));
    const test_support::SparseFile huge(folder_ / "huge.bmp", bmp, kHugeFile);
    ASSERT_TRUE(huge.Made());
    std::ofstream(Path("damaged.bmp")) << "BM and nothing of a picture";

    const test_support::PeakMemory peak;
    const QImage cell = RenderThumbnail(huge.Path().string(), 100, 80, placeholders_);
    EXPECT_LT(peak.GrowthBytes(), kHugeFile / 16) << "the file was read";
    EXPECT_EQ(cell, RenderThumbnail(Path("damaged.bmp"), 100, 80, placeholders_));
}

TEST_F(ThumbnailRender, TheStripPaintsItsBandsAndTheCurrentPicturesFrame)
{
    CThumbnailStripDlg strip(engine_, services_, nullptr);
    services_.BindThumbnailStrip(&strip);
    const std::string path = Picture("a.png");
    strip.List().AddOrReplaceFile(QString::fromStdString(path), 1);
    ASSERT_TRUE(engine_.LoadImage(path.c_str(), 1));
    strip.resize(700, 128);
    strip.show();
    Pump();
    strip.OnTimer(IDT_THUMB_REFRESH);
    strip.HighlightCurrentImage(1);
    ASSERT_TRUE(strip.List().WaitForThumbnails(30000));
    Pump();
    const QImage shot = Screenshot(&strip, QStringLiteral("browse"), QStringLiteral("strip"));
    services_.BindThumbnailStrip(nullptr);
    EXPECT_EQ(shot.pixel(2, 60), kGrey) << "background";
    EXPECT_EQ(shot.pixel(2, 120), qRgb(189, 189, 189)) << "caption band";
    const QRect icon = CThumbnailListCtrl::IconRect(0).translated(strip.List().pos());
    EXPECT_EQ(shot.pixel(icon.center().x(), icon.top() + 6), qRgb(213, 213, 213))
        << "the frame's top edge";
}

} // namespace
} // namespace browse_test
