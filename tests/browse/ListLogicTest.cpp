// The thumbnail list's rules without a window: which names are pictures, paging, adding,
// removing and renaming entries that differ only in case or stand twice in a row, and which
// entry the strip marks as the picture shown.
#include "browse/CurrentMark.h"
#include "browse/ImageExtension.h"
#include "browse/ThumbnailListModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Files = std::vector<std::string>;

ThumbnailListModel ListOf(const Files& files, int pageLength = 6)
{
    ThumbnailListModel list;
    for (const std::string& file : files)
        list.Append(file);
    list.SetPageLength(pageLength);
    return list;
}

ThumbnailListModel Numbered(int count, int pageLength)
{
    Files files;
    for (int i = 0; i < count; ++i)
        files.push_back("/d/" + std::to_string(i) + ".jpg");
    return ListOf(files, pageLength);
}

TEST(ClassifyImageExtension, LastLettersOfTheFileNameDecide)
{
    const struct
    {
        const char* name;
        ImageFormatId id;
    } cases[] = {
        {"gbmp", 1}, // no dot needed
        {"/d/c.wbmp", 9}, // the four-letter ending is tried before "bmp"
        {"/d/x.png", 4}, // never 17 (MNG)
        {"/d/x.jng", 17},
        {"/d/a.JPEG", 3},
        {"/d/b.tiff", 6},
        {"/d/X.AVI", 21}, // extensions compare without case
        {"/d/scan.Raw", 22},
        {"/d/f.pgm", 14},
        {"/d/f.j2c", 12},
        {"/d/d.txt", 0},
        {"avi", 0}, // the ending is the whole name: no video
        {"/d/raw", 0},
        {"/d/x.raw/", 0}, // a folder's name is no file name
        {"/d/x.avi/a", 0},
        {"/d/x.avi.backup/a.jpg", 3},
        {"/d/x.avi.bmp", 1},
        {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClassifyImageExtension(c.name), c.id) << c.name;
    EXPECT_TRUE(IsVideoOrRawFile("/d/X.AVI"));
    EXPECT_TRUE(IsVideoOrRawFile("/d/a.raw"));
    EXPECT_FALSE(IsVideoOrRawFile("/d/x.avi.backup/a.jpg"));
}

TEST(ThumbnailListModel, PagingKeepsTheLastPageFull)
{
    ThumbnailListModel list = Numbered(10, 4);
    std::vector<int> starts;
    for (int i = 0; i < 3; ++i) {
        list.PageNext();
        starts.push_back(list.PageStart());
    }
    EXPECT_EQ(starts, (std::vector<int> {4, 6, 6}));
    EXPECT_FALSE(list.CanPageNext());
    EXPECT_EQ(list.IndexOfSlot(0), 6);
    EXPECT_EQ(list.IndexOfSlot(3), 9);

    list.PagePrev();
    EXPECT_EQ(list.PageStart(), 2);
    list.PagePrev();
    EXPECT_EQ(list.PageStart(), 0);
    EXPECT_FALSE(list.CanPagePrev());

    const struct
    {
        int asked;
        int start;
    } starts2[] = {{-3, 0}, {3, 3}, {7, 6}, {100, 6}};
    for (const auto& c : starts2) {
        list.SetPageStart(c.asked);
        EXPECT_EQ(list.PageStart(), c.start) << c.asked;
    }
}

TEST(ThumbnailListModel, ShortListsAndEmptyPages)
{
    ThumbnailListModel three = Numbered(3, 6);
    three.PageNext();
    EXPECT_EQ(three.PageStart(), 0);
    EXPECT_EQ(three.ShownCount(), 3);
    EXPECT_FALSE(three.CanPagePrev());
    EXPECT_FALSE(three.CanPageNext());

    // A list narrower than one thumbnail shows nothing.
    ThumbnailListModel narrow = Numbered(5, ThumbnailListModel::PageLengthForWidth(139));
    EXPECT_EQ(narrow.PageLength(), 0);
    EXPECT_EQ(narrow.ShownCount(), 0);
    EXPECT_EQ(narrow.IndexOfSlot(0), -1);
    EXPECT_EQ(ThumbnailListModel::PageLengthForWidth(634), 4);
    EXPECT_EQ(ThumbnailListModel::PageLengthForWidth(-10), 0);

    // Entries removed under a page: the start comes back into range.
    ThumbnailListModel shrinking = Numbered(10, 4);
    shrinking.SetPageStart(6);
    for (int i = 0; i < 5; ++i)
        shrinking.Erase(0);
    shrinking.ClampPageStart();
    EXPECT_EQ(shrinking.PageStart(), 1);
}

TEST(ThumbnailListModel, EditsCompareExactPaths)
{
    // AddOrReplace: an equal path is replaced where it stands, a case variant is another file.
    ThumbnailListModel list = ListOf({"/d/a.jpg", "/d/b.jpg", "/d/a.jpg"});
    EXPECT_EQ(list.AddOrReplace("/d/a.jpg"), 0);
    EXPECT_EQ(list.Files(), (Files {"/d/a.jpg", "/d/b.jpg", "/d/a.jpg"}));
    EXPECT_EQ(list.AddOrReplace("/d/b.jpg"), 1) << "searched from the first entry";
    EXPECT_EQ(list.AddOrReplace("/d/A.jpg"), 0);
    EXPECT_EQ(list.Files(), (Files {"/d/A.jpg", "/d/a.jpg", "/d/b.jpg", "/d/a.jpg"}));
    EXPECT_EQ(list.AddOrReplace("/other/x.avi"), 0) << "any folder goes to the front";
    EXPECT_EQ(list.Count(), 5);

    // RemoveAll takes every match, adjacent duplicates included, and no case variant.
    ThumbnailListModel dupes = ListOf({"/d/a.jpg", "/d/a.jpg", "/d/A.jpg", "/d/a.jpg", "/d/b.jpg"});
    EXPECT_EQ(dupes.RemoveAll("/d/a.jpg"), 3);
    EXPECT_EQ(dupes.Files(), (Files {"/d/A.jpg", "/d/b.jpg"}));
    EXPECT_EQ(dupes.RemoveAll("/d/missing.jpg"), 0);
    EXPECT_EQ(dupes.Files(), (Files {"/d/A.jpg", "/d/b.jpg"}));

    // Rename changes every exact entry and leaves case variants alone.
    ThumbnailListModel renamed = ListOf({"/d/a.jpg", "/d/A.jpg", "/d/a.jpg"});
    EXPECT_EQ(renamed.Rename("/d/a.jpg", "/d/c.jpg"), 2);
    EXPECT_EQ(renamed.Files(), (Files {"/d/c.jpg", "/d/A.jpg", "/d/c.jpg"}));
}

TEST(LocateCurrent, PageSlotAndHotItem)
{
    ThumbnailListModel list = Numbered(12, 4);
    list.SetPageStart(6);
    const CurrentLocation at7 = LocateCurrent(list, "/d/7.jpg");
    EXPECT_TRUE(at7.found);
    EXPECT_EQ(at7.page, 1);
    EXPECT_EQ(at7.slot, 3);
    EXPECT_EQ(at7.hotSlot, -1) << "page 1 starts at 4, not at the shown 6";

    list.SetPageStart(4);
    EXPECT_EQ(LocateCurrent(list, "/d/7.jpg").hotSlot, 3);
    EXPECT_FALSE(LocateCurrent(list, "/d/7.JPG").found);
    EXPECT_FALSE(LocateCurrent(list, "").found);

    list.SetPageLength(0);
    EXPECT_FALSE(LocateCurrent(list, "/d/7.jpg").found);
}

TEST(MarkCurrent, FramesAndNamesOnlyThePictureTheViewShows)
{
    using browse::ViewShows;
    ThumbnailListModel list = Numbered(12, 4);
    list.SetPageStart(4);
    const std::string canvas = "/data/_Dynmeasure_.jpg";
    const struct
    {
        const char* what;
        ViewShows view;
        std::string picture;
        bool forced;
        int framed;
        bool named;
        int hotSlot;
    } cases[] = {
        {"a listed picture on the page shown", ViewShows::Picture, "/d/7.jpg", false, 7, true, 3},
        {"a listed picture on another page", ViewShows::Picture, "/d/1.jpg", false, 1, true, -1},
        {"a picture from another folder", ViewShows::Picture, "/e/7.jpg", false, -1, true, -1},
        {"a case variant is another file", ViewShows::Picture, "/d/7.JPG", false, -1, true, -1},
        {"no picture", ViewShows::Picture, "", false, -1, false, -1},
        {"the channel panes", ViewShows::ChannelPanes, "/d/7.jpg", false, -1, false, -1},
        {"the channel panes, forced", ViewShows::ChannelPanes, "/d/7.jpg", true, -1, false, -1},
        {"the live picture", ViewShows::LivePicture, "/d/7.jpg", false, -1, false, -1},
        {"the live picture, the listed picture chosen there", ViewShows::LivePicture, "/d/7.jpg",
            true, 7, true, 3},
        {"the live picture's canvas, forced", ViewShows::LivePicture, canvas, true, -1, false, -1},
    };
    for (const auto& c : cases) {
        const browse::CurrentMark mark = browse::MarkCurrent(list, {c.view, c.picture, c.forced});
        EXPECT_EQ(mark.framedIndex, c.framed) << c.what;
        EXPECT_EQ(mark.named, c.named) << c.what;
        EXPECT_EQ(mark.location.found, c.framed >= 0) << c.what;
        EXPECT_EQ(mark.location.found ? mark.location.hotSlot : -1, c.hotSlot) << c.what;
    }

    // The frame belongs to the picture, not to the place it stood in: entries that go
    // before it move it up, and a list too narrow for a thumbnail frames nothing.
    const browse::ShownState shown {ViewShows::Picture, "/d/7.jpg", false};
    list.Erase(0);
    list.Erase(2);
    EXPECT_EQ(browse::MarkCurrent(list, shown).framedIndex, 5);
    list.Erase(list.IndexOf("/d/8.jpg"));
    EXPECT_EQ(browse::MarkCurrent(list, shown).framedIndex, 5);
    list.SetPageLength(0);
    EXPECT_EQ(browse::MarkCurrent(list, shown).framedIndex, -1);
    EXPECT_TRUE(browse::MarkCurrent(list, shown).named);
}

} // namespace
