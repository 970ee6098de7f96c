// The depth-of-field dialog on real files: moving names between the lists with their
// checks, a new folder, and a fusion on the worker that lists and opens its result.
#include "ImagingFakes.h"

#include "imaging/ExtendDofDlg.h"
#include "platform/imagekit/CxImage.h"
#include "support/FifoTrap.h"
#include "support/WidgetTestSupport.h"

#include "../picture/PictureTestSupport.h"

#include <QListWidget>
#include <QProgressBar>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using imaging_test::Q;
using picture_test::TempFolder;

// Collects every row's text in display order, so the tests compare both which names a list holds
// and their order.
std::vector<QString> Names(const QListWidget* list)
{
    std::vector<QString> names;
    for (int row = 0; row < list->count(); ++row)
        names.push_back(list->item(row)->text());
    return names;
}

// Clears the selection first, so each call leaves only the named items selected. A name that
// matches no item is skipped without failing.
void Select(QListWidget* list, std::initializer_list<const char*> names)
{
    list->clearSelection();
    for (const char* name : names)
        for (QListWidgetItem* item : list->findItems(QString::fromUtf8(name), Qt::MatchExactly))
            item->setSelected(true);
}

// Each test starts with a folder holding three 64×48 pictures, one 32-wide picture, a text file
// named as a PNG, and a .txt file. The dialog points at that folder and uses a fixed clock.
class ExtendDofTest : public ::testing::Test
{
protected:
    ExtendDofTest()
    {
        // The files are written out of order, and with a capital C, so the listing check shows the
        // dialog sorts the names itself.
        for (const char* name : {"b.png", "a.png", "C.png"})
            Write(name, 64, 48);
        // The only width that differs from the other pictures, used to trigger the size refusal in
        // OnAdd.
        Write("odd.png", 32, 48);
        // Has a picture's extension but holds text, so it is listed but fails when it is read.
        std::ofstream(folder_.File("broken.png")) << "no picture";
        std::ofstream(folder_.File("notes.txt")) << "not listed";
        dialog_.SetFolder(Q(folder_.path().string()));
        // The clock gives 3 March, 14:05:09. tm_mon counts from zero, so 2 becomes "03", which
        // produces the result name EDoF_P0303140509.jpg checked in the fusion test.
        dialog_.SetClock([] {
            std::tm time {};
            time.tm_mon = 2;
            time.tm_mday = 3;
            time.tm_hour = 14;
            time.tm_min = 5;
            time.tm_sec = 9;
            return time;
        });
    }

    // ASSERT_TRUE in a void helper only returns from the helper; the calling test carries on with
    // the failure recorded.
    void Write(const std::string& name, int width, int height)
    {
        CxImage picture = picture_test::RandomColourPicture(width, height, 11);
        ASSERT_TRUE(picture.Save(folder_.File(name)));
    }

    imaging_test::Shell shell_;
    imaging_test::MessageLog messages_;
    TempFolder folder_;
    // Declared last, so it is built after shell_ and folder_ and destroyed before them.
    // shell_.services must outlive the dialog.
    CExtendDofDlg dialog_ {shell_.services};
};

TEST_F(ExtendDofTest, AddChecksEachPictureAndKeepsTheFolderOrder)
{
    // The order puts broken.png before C.png, so the listing sorts without regard to case.
    // notes.txt is absent.
    EXPECT_EQ(Names(dialog_.FolderList()),
        (std::vector<QString> {"a.png", "b.png", "broken.png", "C.png", "odd.png"}));

    Select(dialog_.FolderList(), {"a.png", "b.png", "C.png"});
    dialog_.OnAdd();
    EXPECT_EQ(Names(dialog_.ChosenList()), (std::vector<QString> {"a.png", "b.png", "C.png"}));
    EXPECT_TRUE(messages_.texts.empty());

    // Another size and an unreadable file are refused by name and stay where they were.
    Select(dialog_.FolderList(), {"broken.png", "odd.png"});
    // Neither refused file moves: odd.png fails the size check against the chosen pictures, and
    // broken.png fails to decode.
    dialog_.OnAdd();
    EXPECT_EQ(messages_.texts,
        (std::vector<QString> {"odd.png can't be added.", "Read image broken.png failed."}));
    EXPECT_EQ(Names(dialog_.FolderList()), (std::vector<QString> {"broken.png", "odd.png"}));

    // Names going back land on top, not in their sorted place.
    Select(dialog_.ChosenList(), {"C.png"});
    // C.png goes back above broken.png and odd.png, not after them.
    dialog_.OnDelete();
    EXPECT_EQ(
        Names(dialog_.FolderList()), (std::vector<QString> {"C.png", "broken.png", "odd.png"}));
    // The two remaining chosen names go back on top, in their chosen order, above C, broken and
    // odd.
    dialog_.OnDeleteAll();
    EXPECT_EQ(Names(dialog_.FolderList()),
        (std::vector<QString> {"a.png", "b.png", "C.png", "broken.png", "odd.png"}));
    EXPECT_EQ(dialog_.ChosenList()->count(), 0);
}

// The check reads the picture on the UI thread: a pipe put in a listed picture's place is
// refused at once.
TEST_F(ExtendDofTest, APictureSwappedForAPipeAfterTheListingIsRefusedNotWaitedOn)
{
    // The dialog still lists b.png from the earlier listing, but the file is now a FIFO with no
    // writer. A blocking open would hang the UI thread, which Tripped detects.
    fs::remove(folder_.File("b.png"));
    const test_support::FifoTrap pipe(folder_.File("b.png"));
    ASSERT_TRUE(pipe.Made());
    Select(dialog_.FolderList(), {"b.png"});
    dialog_.OnAdd();
    EXPECT_EQ(messages_.texts, std::vector<QString> {"Read image b.png failed."});
    EXPECT_EQ(dialog_.ChosenList()->count(), 0);
    EXPECT_FALSE(pipe.Tripped()) << "the pipe was waited on";
}

TEST_F(ExtendDofTest, ANewFolderEmptiesTheChosenList)
{
    // The second folder holds one readable JPEG with an upper-case extension, a GIF, and two
    // non-picture files. Only the JPEG may appear in the list.
    TempFolder other;
    CxImage picture = picture_test::FlatPicture(8, 8, 4);
    ASSERT_TRUE(picture.Save(other.File("Other.JPG")));
    // The folder lists videos, raw files and pictures the fusion cannot read: none is offered.
    ASSERT_TRUE(picture.Save(other.File("still.gif")));
    for (const char* name : {"clip.avi", "frames.raw"})
        std::ofstream(other.File(name)) << "not a picture";
    // The chooser must be started at the current folder; it returns the other folder as the user's
    // pick.
    dialog_.SetFolderChooser([&](const QString& start) {
        EXPECT_EQ(start, Q(folder_.path().string()));
        return Q(other.path().string());
    });
    // Fills the chosen list so the next step can show that changing folder empties it.
    dialog_.OnAddAll();
    ASSERT_GT(dialog_.ChosenList()->count(), 0);

    dialog_.OnBrowse();
    EXPECT_EQ(dialog_.GetFolder(), Q(other.path().string()));
    EXPECT_EQ(dialog_.ChosenList()->count(), 0);
    EXPECT_EQ(Names(dialog_.FolderList()), (std::vector<QString> {"Other.JPG"}));

    // A cancelled chooser changes nothing.
    dialog_.SetFolderChooser([](const QString&) { return QString(); });
    dialog_.OnBrowse();
    EXPECT_EQ(dialog_.GetFolder(), Q(other.path().string()));
}

TEST_F(ExtendDofTest, FusionRunsOnTheWorkerThenListsAndOpensANewFile)
{
    Select(dialog_.FolderList(), {"a.png", "b.png", "C.png"});
    dialog_.OnAdd();
    // OnFusion returns 1 when it starts the worker and 0 when it refuses, as the second call
    // shows.
    EXPECT_EQ(dialog_.OnFusion(), 1);
    EXPECT_TRUE(dialog_.IsFusing());
    EXPECT_TRUE(dialog_.Progress()->isVisibleTo(&dialog_));
    EXPECT_EQ(dialog_.OnFusion(), 0) << "a second fusion while one runs";
    // Changes to the lists are ignored while the worker runs.
    dialog_.OnDeleteAll();
    EXPECT_EQ(dialog_.ChosenList()->count(), 3) << "the lists stay while the fusion runs";
    // WaitForFusion joins the worker, but the UI-side completion arrives through the event queue.
    // Pump delivers it before the progress bar and the shell are checked.
    dialog_.WaitForFusion();
    Pump();
    EXPECT_FALSE(dialog_.Progress()->isVisibleTo(&dialog_));
    // One progress step per chosen picture: three pictures give 3.
    EXPECT_EQ(dialog_.Progress()->value(), 3);

    const std::string first = folder_.File("EDoF_P0303140509.jpg");
    ASSERT_TRUE(fs::exists(first));
    EXPECT_EQ(shell_.strip.list.files.front(), Q(first));
    EXPECT_EQ(shell_.strip.refreshes, 1);
    EXPECT_EQ(shell_.document.opens, (std::vector<std::string> {first}));
    EXPECT_TRUE(shell_.shared.HasImage());
    EXPECT_FALSE(
        dialog_.FolderList()->findItems("EDoF_P0303140509.jpg", Qt::MatchExactly).isEmpty());
    EXPECT_EQ(dialog_.ChosenList()->count(), 3) << "the dialog stays as it was";

    // The same second again: a new name, the first result untouched.
    const auto firstSize = fs::file_size(first);
    ASSERT_EQ(dialog_.OnFusion(), 1);
    dialog_.WaitForFusion();
    EXPECT_TRUE(fs::exists(folder_.File("EDoF_P0303140509_1.jpg")));
    EXPECT_EQ(fs::file_size(first), firstSize);
    EXPECT_TRUE(messages_.texts.empty());
}

TEST_F(ExtendDofTest, AFileReplacedAfterItWasAddedStopsTheFusionWithAMessage)
{
    Select(dialog_.FolderList(), {"a.png", "b.png"});
    dialog_.OnAdd();
    // b.png becomes 32 wide after it was accepted, so the worker's own size check must catch the
    // change.
    Write("b.png", 32, 48);
    ASSERT_EQ(dialog_.OnFusion(), 1);
    dialog_.WaitForFusion();
    ASSERT_EQ(messages_.texts.size(), 1u);
    EXPECT_TRUE(messages_.texts[0].startsWith(QStringLiteral("b.png ")));
    EXPECT_FALSE(fs::exists(folder_.File("EDoF_P0303140509.jpg")));
    EXPECT_TRUE(shell_.document.opens.empty());

    // The expected message names a.png, not the still-narrow b.png.
    std::ofstream(folder_.File("a.png"), std::ios::trunc) << "gone";
    ASSERT_EQ(dialog_.OnFusion(), 1);
    dialog_.WaitForFusion();
    EXPECT_EQ(messages_.texts.back(), QStringLiteral("Read image a.png failed."));
}

TEST_F(ExtendDofTest, WithNothingChosenFusionDoesNothing)
{
    // With an empty chosen list nothing starts; the dialog is then shown and screenshotted to
    // check that it draws.
    EXPECT_EQ(dialog_.OnFusion(), 0);
    EXPECT_FALSE(dialog_.IsFusing());
    dialog_.show();
    const QImage shot = Screenshot(&dialog_, QStringLiteral("dof"), QStringLiteral("dialog"));
    EXPECT_TRUE(HasContent(shot));
}

} // namespace
