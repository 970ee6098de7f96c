// The thumbnail list control: what a folder scan lists, thumbnails drawn by the workers and
// kept by path, size and time, repaints limited to the slots that changed, adds from
// another thread coalesced into few refreshes, and removal through the trash.
#include "BrowseFixture.h"

#include "browse/ThumbnailGeometry.h"
#include "platform/ui/TickClock.h"

#include <QPaintEvent>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <thread>

namespace browse_test {
namespace {

using Files = std::vector<std::string>;

Files Entries(const CThumbnailListCtrl& list)
{
    return list.Model().Files();
}

// Collects the regions the list repaints.
class PaintRecorder : public QObject
{
public:
    QRegion painted;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

class ThumbnailList : public BrowseTest
{
protected:
    // A list 700 pixels wide: five slots.
    void Show(CThumbnailListCtrl& list)
    {
        list.resize(700, 143);
        list.UpdatePageLength();
        list.show();
        Pump();
    }
};

TEST_F(ThumbnailList, ScanListsPictureVideoAndRawFilesInNameOrderWithTheirCaseKept)
{
    for (const char* name : {"p10.jpg", "h.RAW", "a.JPEG", "b.tiff", "c.wbmp", "d.txt", "e.avi",
             "gbmp", "avi", "p9.jpg"})
        std::ofstream(Path(name)) << "x";
    fs::create_directory(folder_ / "f.bmp");
    ASSERT_EQ(::mkfifo(Path("g.jpg").c_str(), 0600), 0);

    CThumbnailListCtrl list;
    list.LoadFolder(QString::fromStdString(folder_.string()), 0);
    EXPECT_EQ(list.GetFolder().toStdString(), folder_.string() + "/");
    EXPECT_EQ(Entries(list),
        (Files {Path("a.JPEG"), Path("b.tiff"), Path("c.wbmp"), Path("e.avi"), Path("gbmp"),
            Path("h.RAW"), Path("p9.jpg"), Path("p10.jpg")}));

    // The same folder again is not rescanned unless forced.
    fs::remove(Path("b.tiff"));
    list.LoadFolder(QString::fromStdString(folder_.string() + "/"), 0);
    EXPECT_EQ(list.GetCount(), 8);
    list.LoadFolder(QString::fromStdString(folder_.string()), 1);
    EXPECT_EQ(list.GetCount(), 7);
    // A folder spelt in another case is another folder.
    list.LoadFolder(QString::fromStdString(folder_.parent_path().string() + "/PICTURES"), 0);
    EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(ThumbnailList, CellsAreDrawnByTheWorkersAndKeptByPathSizeAndTime)
{
    const std::string wide = Picture("wide.png", 640, 480);
    const std::string tall = Picture("tall.bmp", 480, 640);
    CThumbnailListCtrl list;
    Show(list);
    list.AddOrReplaceFile(QString::fromStdString(tall), 1);
    list.AddOrReplaceFile(QString::fromStdString(wide), 1);
    // The UI thread only asked: nothing is decoded until a worker's cell comes in.
    EXPECT_TRUE(list.SlotImage(0).isNull());
    ASSERT_TRUE(WaitForThumbnails(list));

    const QImage wideCell = list.SlotImage(0);
    ASSERT_EQ(wideCell.size(), QSize(100, 80));
    EXPECT_EQ(wideCell.pixel(50, 40), qRgb(220, 160, 40));
    EXPECT_EQ(wideCell.pixel(50, 4), qRgb(149, 149, 149)) << "above the fitted picture";
    EXPECT_EQ(wideCell.pixel(0, 40), qRgb(149, 149, 149)) << "the frame";
    const QImage tallCell = list.SlotImage(1);
    EXPECT_EQ(tallCell.pixel(10, 40), qRgb(149, 149, 149)) << "left of a 60-pixel-wide picture";
    EXPECT_EQ(tallCell.pixel(50, 40), qRgb(220, 160, 40));

    // Overwritten in place (new size and time): the slot gets a new cell.
    ASSERT_TRUE(WritePicture(wide, 640, 480, 200, 30, 30));
    struct timespec times[2] = {{0, UTIME_NOW}, {1, 0}};
    ::utimensat(AT_FDCWD, wide.c_str(), times, 0);
    list.AddOrReplaceFile(QString::fromStdString(wide), 1);
    EXPECT_EQ(list.GetCount(), 2) << "replaced, not added";
    ASSERT_TRUE(WaitForThumbnails(list));
    EXPECT_EQ(list.SlotImage(0).pixel(50, 40), qRgb(30, 30, 200));
}

TEST_F(ThumbnailList, PlaceholdersForRawFilesVideosAndUnreadableFiles)
{
    std::ofstream(Path("scan.raw")) << "raw bytes";
    std::ofstream(Path("broken.jpg")) << "not a jpeg";
    std::ofstream(Path("notavideo.avi")) << "not a video";
    CThumbnailListCtrl list;
    Show(list);
    for (const char* name : {"missing.png", "notavideo.avi", "broken.jpg", "scan.raw"})
        list.AddOrReplaceFile(QString::fromStdString(Path(name)), 1);
    ASSERT_TRUE(WaitForThumbnails(list));
    const QImage raw = list.SlotImage(0);
    const QImage broken = list.SlotImage(1);
    const QImage badVideo = list.SlotImage(2);
    const QImage missing = list.SlotImage(3);
    for (const QImage* cell : {&raw, &broken, &badVideo, &missing})
        EXPECT_TRUE(HasContent(*cell));
    EXPECT_NE(raw, broken) << "raw files have a placeholder of their own";
    EXPECT_EQ(broken, missing) << "undecodable and missing files look alike";
}

TEST_F(ThumbnailList, OnlyTheSlotsThatChangedAreRepainted)
{
    std::vector<std::string> paths;
    for (int i = 0; i < 5; ++i)
        paths.push_back(Picture("p" + std::to_string(i) + ".png"));
    CThumbnailListCtrl list;
    Show(list);
    for (auto it = paths.rbegin(); it != paths.rend(); ++it)
        list.AddOrReplaceFile(QString::fromStdString(*it), 1);
    ASSERT_TRUE(WaitForThumbnails(list));
    Pump();

    PaintRecorder recorder;
    list.installEventFilter(&recorder);
    // Nothing changed: a rebuild repaints nothing.
    list.RefreshItems();
    Pump();
    EXPECT_TRUE(recorder.painted.isEmpty()) << "a rebuild of an unchanged page";

    // One file rewritten: its slot alone.
    ASSERT_TRUE(WritePicture(paths[2], 64, 48, 0, 0, 255));
    struct timespec times[2] = {{0, UTIME_NOW}, {2, 0}};
    ::utimensat(AT_FDCWD, paths[2].c_str(), times, 0);
    list.RefreshItems();
    ASSERT_TRUE(WaitForThumbnails(list));
    Pump();
    EXPECT_FALSE(recorder.painted.isEmpty());
    EXPECT_TRUE(CThumbnailListCtrl::ItemRect(2).contains(recorder.painted.boundingRect()))
        << "repainted outside slot 2";

    // The frame of the current picture moving from slot 1 to slot 3.
    list.SetFramedIndex(1);
    Pump();
    recorder.painted = QRegion();
    list.SetFramedIndex(3);
    Pump();
    EXPECT_EQ(recorder.painted.boundingRect(),
        CThumbnailListCtrl::ItemRect(1).united(CThumbnailListCtrl::ItemRect(3)));
    EXPECT_FALSE(recorder.painted.intersects(CThumbnailListCtrl::ItemRect(2)));
    list.removeEventFilter(&recorder);
}

TEST_F(ThumbnailList, PagingBackDrawsFromTheCache)
{
    for (int i = 0; i < 12; ++i)
        Picture("c" + std::to_string(i) + ".png");
    CThumbnailListCtrl list;
    Show(list);
    list.LoadFolder(QString::fromStdString(folder_.string()), 0);
    ASSERT_TRUE(WaitForThumbnails(list));
    list.PageNext();
    ASSERT_TRUE(WaitForThumbnails(list));
    list.PagePrev();
    EXPECT_TRUE(list.AllSlotsDrawn()) << "the first page comes from memory at once";
}

TEST_F(ThumbnailList, AddsFromAnotherThreadArriveInOrderAndRefreshTogether)
{
    ManualClock clock(1000);
    const std::string first = Picture("first.png");
    CThumbnailListCtrl list;
    Show(list);
    list.AddOrReplaceFile(QString::fromStdString(first), 1);
    ASSERT_EQ(list.SlotText(0), "first.png");

    std::thread worker([&] {
        for (int i = 0; i < 4; ++i)
            list.AddOrReplaceFile(
                QString::fromStdString(Path("cap" + std::to_string(i) + ".png")), 1);
    });
    worker.join();
    EXPECT_EQ(list.GetCount(), 1) << "nothing touches the list off the UI thread";
    Pump();
    EXPECT_EQ(Entries(list),
        (Files {Path("cap3.png"), Path("cap2.png"), Path("cap1.png"), Path("cap0.png"), first}));
    // The page was rebuilt a moment ago: this rebuild waits for the gap to pass.
    EXPECT_EQ(list.SlotText(0), "first.png");
    clock.Advance(CThumbnailListCtrl::kRefreshGapMs - 1);
    EXPECT_EQ(list.SlotText(0), "first.png");
    clock.Advance(1);
    EXPECT_EQ(list.SlotText(0), "cap3.png");

    // After a quiet gap the next capture shows at once.
    clock.Advance(CThumbnailListCtrl::kRefreshGapMs);
    std::thread later([&] { list.AddOrReplaceFile(QString::fromStdString(Path("cap4.png")), 1); });
    later.join();
    Pump();
    EXPECT_EQ(list.SlotText(0), "cap4.png");
}

TEST_F(ThumbnailList, RemovalGoesThroughTheTrashAndKeepsWhatCouldNotGo)
{
    const std::string a = Picture("a.png");
    const std::string upper = Picture("A.png");
    const std::string b = Picture("b.png");
    CThumbnailListCtrl list;
    for (const std::string& path : {b, a, a, upper, a})
        list.InsertFile(0, QString::fromStdString(path), 0);
    ASSERT_EQ(list.GetCount(), 5);

    // A fresh home has no data folder yet; the trash is made in it all the same (and the
    // file does not end up under the working folder).
    ASSERT_FALSE(fs::exists(TrashFiles().parent_path().parent_path()));
    EXPECT_TRUE(list.RemoveFile(a, 1));
    EXPECT_EQ(Entries(list), (Files {upper, b})) << "every entry of a.png, not A.png";
    EXPECT_FALSE(fs::exists(a));
    EXPECT_TRUE(InTrash("a.png"));
    EXPECT_TRUE(fs::exists(upper));

    EXPECT_TRUE(list.RemoveFile(Path("never.png"), 1)) << "a path not listed changes nothing";
    EXPECT_EQ(list.GetCount(), 2);

    // A file that cannot be moved stays listed.
    {
        ReadOnlyFolder locked(folder_);
        ScopedNoFileOverride user;
        EXPECT_FALSE(list.RemoveFile(b, 1));
    }
    EXPECT_EQ(Entries(list), (Files {upper, b}));
    EXPECT_TRUE(fs::exists(b));
}

} // namespace
} // namespace browse_test
