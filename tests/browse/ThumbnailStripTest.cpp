// The thumbnail strip: its page length from its width, marking the current picture, clicks
// that open files (and the question on the Capture tab), deleting the selected files, and
// loading a folder.
#include "BrowseFixture.h"

#include "browse/ImageExtension.h"
#include "browse/ThumbnailStripDlg.h"
#include "picture/NoteRecord.h"
#include "platform/ui/ResourceFiles.h"
#include "platform/ui/TickClock.h"
#include "resources/MessageIds.h"
#include "resources/ResourceIds.h"

#include <algorithm>

namespace browse_test {
namespace {

class ThumbnailStrip : public BrowseTest
{
protected:
    ThumbnailStrip()
    {
        CThumbnailStripDlg::Options options;
        options.trackMenu = [this](QPoint) {
            ++menusShown_;
            return menuAnswer_;
        };
        strip_ = std::make_unique<CThumbnailStripDlg>(engine_, services_, options, nullptr);
        services_.BindThumbnailStrip(strip_.get());
        receiver_.show();
        strip_->AddListChangedReceiver(receiver_.GetSafeHwnd());
    }
    ~ThumbnailStrip() override { services_.BindThumbnailStrip(nullptr); }

    // A strip `width` wide, its page length settled by its refresh timer.
    void Resize(int width)
    {
        strip_->resize(width, 158);
        strip_->show();
        Pump();
        clock_.Advance(2);
    }
    // Pictures 0.png .. (count-1).png listed in that order.
    std::vector<std::string> Listed(int count)
    {
        std::vector<std::string> paths;
        for (int i = 0; i < count; ++i)
            paths.push_back(Picture(std::to_string(i) + ".png"));
        for (auto it = paths.rbegin(); it != paths.rend(); ++it)
            List().AddOrReplaceFile(QString::fromStdString(*it), 1);
        return paths;
    }
    CThumbnailListCtrl& List() { return strip_->List(); }
    std::vector<std::string> Entries() { return List().Model().Files(); }

    ManualClock clock_;
    RecordingParent receiver_;
    std::unique_ptr<CThumbnailStripDlg> strip_;
    int menusShown_ = 0;
    UINT menuAnswer_ = CThumbnailStripDlg::ID_IMAGE_DELETE;
};

TEST_F(ThumbnailStrip, PageLengthFollowsTheWidth)
{
    Resize(700);
    EXPECT_EQ(List().width(), 634);
    EXPECT_EQ(List().GetPageLength(), 4);
    Resize(160);
    EXPECT_EQ(List().GetPageLength(), 0);
    Listed(3);
    EXPECT_EQ(List().GetShownCount(), 0) << "a list narrower than one thumbnail shows nothing";
}

TEST_F(ThumbnailStrip, MarksTheCurrentPictureOnItsPage)
{
    Resize(700);
    const auto paths = Listed(12);
    ASSERT_TRUE(engine_.LoadImage(paths[7].c_str(), 1));
    List().SetPageStart(6);
    strip_->HighlightCurrentImage(0);
    EXPECT_EQ(strip_->GetCurrentPage(), 1);
    EXPECT_EQ(strip_->GetCurrentSlot(), 3);
    EXPECT_EQ(List().GetHotItem(), -1) << "page 1 starts at 4, the strip shows 6";
    EXPECT_EQ(List().GetFramedIndex(), 7) << "the frame is drawn around slot 1";
    EXPECT_EQ(strip_->CaptionText(), " Current Picture:7.png");

    List().SetPageStart(4);
    strip_->HighlightCurrentImage(0);
    EXPECT_EQ(List().GetHotItem(), 3);

    // On the Capture tab only a forced call marks anything.
    shell_.tab = IManageView::kCaptureTab;
    strip_->HighlightCurrentImage(0);
    EXPECT_EQ(strip_->CaptionText(), "");
    strip_->HighlightCurrentImage(1);
    EXPECT_EQ(strip_->CaptionText(), " Current Picture:7.png");

    // A case variant of the picture's path is another file, which the list does not hold:
    // it is named, and no thumbnail is framed.
    shell_.tab = IManageView::kBrowseTab;
    ASSERT_TRUE(fs::copy_file(paths[7], Path("7.PNG")));
    ASSERT_TRUE(engine_.LoadImage(Path("7.PNG").c_str(), 1));
    strip_->HighlightCurrentImage(0);
    EXPECT_EQ(strip_->CaptionText(), " Current Picture:7.PNG");
    EXPECT_EQ(List().GetFramedIndex(), -1);
    EXPECT_EQ(List().GetHotItem(), -1);
    EXPECT_EQ(strip_->GetCurrentPage(), 1) << "the place last found is kept";
    EXPECT_EQ(strip_->GetCurrentSlot(), 3);
}

// The frame and the caption follow the shown picture through a Delete of other files, and
// leave it while the channel panes stand over it.
TEST_F(ThumbnailStrip, ADeleteOfOtherFilesKeepsTheShownPictureMarked)
{
    Resize(700);
    const auto paths = Listed(6);
    ASSERT_TRUE(engine_.LoadImage(paths[2].c_str(), 1));
    strip_->HighlightCurrentImage(0);
    ASSERT_EQ(List().GetFramedIndex(), 2);
    MessageLog messages;

    List().SelectSlot(0, true);
    strip_->OnDeleteImages();
    EXPECT_EQ(List().GetFramedIndex(), 1);
    EXPECT_EQ(List().GetFile(List().GetFramedIndex()), paths[2]);
    EXPECT_EQ(strip_->CaptionText(), " Current Picture:2.png");
    EXPECT_TRUE(document_.opens.empty());

    shell_.multiView = 1;
    List().SelectSlot(0, true);
    strip_->OnDeleteImages();
    EXPECT_EQ(List().GetFramedIndex(), -1);
    EXPECT_EQ(strip_->CaptionText(), "");
    shell_.multiView = 0;
    strip_->HighlightCurrentImage(0);
    EXPECT_EQ(List().GetFile(List().GetFramedIndex()), paths[2]);
}

TEST_F(ThumbnailStrip, AClickOpensItsEntryWithTheEntrysIndex)
{
    Resize(700);
    const auto paths = Listed(12);
    List().SetPageStart(8);
    const QPoint centre = CThumbnailListCtrl::ImageRect(2).center();
    Press(&List(), centre);
    Release(&List(), centre);
    ASSERT_EQ(document_.opens.size(), 1u);
    EXPECT_EQ(document_.opens[0].path, paths[10]);
    EXPECT_EQ(document_.opens[0].index, 10);
    EXPECT_EQ(strip_->CaptionText(), " Current Picture:10.png");

    // Between the thumbnails nothing happens.
    Press(&List(), QPoint(5, 40));
    Release(&List(), QPoint(5, 40));
    EXPECT_EQ(document_.opens.size(), 1u);
}

TEST_F(ThumbnailStrip, VideosRawFilesAndVanishedFilesAreNotOpened)
{
    Resize(700);
    MessageLog messages;
    std::ofstream(Path("clip.AVI")) << "x";
    std::ofstream(Path("scan.raw")) << "x";
    fs::create_directory(folder_ / "x.avi.backup");
    const std::string inAviFolder = (folder_ / "x.avi.backup" / "a.png").string();
    ASSERT_TRUE(WritePicture(inAviFolder, 8, 8, 1, 2, 3));
    for (const std::string& path : {inAviFolder, Path("scan.raw"), Path("clip.AVI")})
        List().AddOrReplaceFile(QString::fromStdString(path), 1);

    List().SelectSlot(0, true);
    strip_->OnClickThumbnail(0);
    strip_->OnClickThumbnail(1);
    EXPECT_TRUE(List().SelectedSlots().empty()) << "the refused item is deselected";
    EXPECT_EQ(messages.texts,
        (std::vector<QString> {
            LoadString(IDS_FORMAT_CANNOT_SHOW), LoadString(IDS_FORMAT_CANNOT_SHOW)}));
    EXPECT_TRUE(document_.opens.empty());

    // Only the file's own name counts: a picture in a folder named like a video opens.
    strip_->OnClickThumbnail(2);
    ASSERT_EQ(document_.opens.size(), 1u);
    EXPECT_EQ(document_.opens[0].path, inAviFolder);

    // A file gone from disk: the message, then the folder is read again.
    List().LoadFolder(QString::fromStdString(folder_.string()), 1);
    Picture("gone.png");
    List().AddOrReplaceFile(QString::fromStdString(Path("gone.png")), 1);
    fs::remove(Path("gone.png"));
    messages.texts.clear();
    strip_->OnClickThumbnail(0);
    EXPECT_EQ(messages.texts, (std::vector<QString> {LoadString(IDS_FILE_NOT_EXISTS)}));
    EXPECT_EQ(List().Model().IndexOf(Path("gone.png")), -1);
}

TEST_F(ThumbnailStrip, OnTheCaptureTabTheLiveCanvasStaysUnlessTheUserAgrees)
{
    Resize(700);
    const auto paths = Listed(3);
    const std::string canvas = Picture("_Dynmeasure_.jpg");
    ASSERT_TRUE(engine_.LoadImage(canvas.c_str(), 1));
    shell_.tab = IManageView::kCaptureTab;
    MessageLog messages(IDNO);

    strip_->OnClickThumbnail(1);
    EXPECT_EQ(messages.texts, (std::vector<QString> {LoadString(IDS_ASK_SHOW_IMAGE)}));
    EXPECT_TRUE(document_.opens.empty()) << "asked before anything was opened";
    ImageInfo info;
    engine_.GetImageInfo(&info);
    EXPECT_EQ(info.path, canvas);
    EXPECT_TRUE(shell_.selectedTabs.empty());

    messages.Answer(IDYES);
    strip_->OnClickThumbnail(1);
    ASSERT_EQ(document_.opens.size(), 1u);
    EXPECT_EQ(document_.opens[0].path, paths[1]);
    EXPECT_EQ(shell_.selectedTabs, (std::vector<int> {IManageView::kImageTab}));

    // Side by side with the live picture, the comparison pane takes the file and the
    // canvas stays.
    shell_.tab = IManageView::kCaptureTab;
    shell_.comparison = 1;
    messages.texts.clear();
    strip_->OnClickThumbnail(2);
    EXPECT_TRUE(messages.texts.empty());
    EXPECT_EQ(document_.opens.size(), 1u);
    ASSERT_FALSE(pane_.calls.empty());
    EXPECT_EQ(pane_.calls.front(), "LoadFile(" + paths[2] + ")");
    EXPECT_EQ(pane_.calls.back(), "ZoomToFit") << "the camera is stopped";
}

TEST_F(ThumbnailStrip, DeletingSelectedFilesToTheTrash)
{
    Resize(700);
    const auto paths = Listed(6); // 0..3 shown
    std::vector<std::time_t> times(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        ASSERT_TRUE(picture::FileCreationTime(paths[i], times[i]));
        ASSERT_TRUE(picture::WriteNote(dataFolder_, FileNameOf(paths[i]), times[i], "note"));
    }
    ASSERT_TRUE(engine_.LoadImage(paths[2].c_str(), 1));
    List().SelectSlot(0, true);
    List().SelectSlot(2, true);
    List().SelectSlot(3, true);
    receiver_.messages.clear();
    MessageLog messages;

    strip_->OnRightClickThumbnail(1, QPoint(10, 10));
    Pump();
    EXPECT_EQ(messages.texts, (std::vector<QString> {LoadString(IDS_ASK_DELETE_IMAGE)}));
    // Exactly the selected files went: a walk from the first slot would have hit the
    // entries that moved up into the freed slots.
    EXPECT_EQ(Entries(), (std::vector<std::string> {paths[1], paths[4], paths[5]}));
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const bool deleted = i == 0 || i == 2 || i == 3;
        EXPECT_EQ(fs::exists(paths[i]), !deleted) << i;
        EXPECT_EQ(InTrash(std::to_string(i) + ".png"), deleted) << i;
        EXPECT_EQ(picture::ReadNote(dataFolder_, std::to_string(i) + ".png", times[i]),
            deleted ? "" : "note")
            << i;
    }
    EXPECT_EQ(receiver_.Only(WM_IMAGELIST_CHANGED).size(), 1u) << "one rebuild";
    // The current picture went: the list is shown from its start and its first picture
    // is opened, at index 0.
    EXPECT_EQ(List().GetPageStart(), 0);
    ASSERT_EQ(document_.opens.size(), 1u);
    EXPECT_EQ(document_.opens[0].path, paths[1]);
    EXPECT_EQ(document_.opens[0].index, 0);
}

// The shown picture's unsaved edits are asked about before any file goes: Cancel keeps them
// all; a Save As that puts its file in front of the list still deletes the files chosen.
TEST_F(ThumbnailStrip, DeletingTheShownPictureAsksAboutItsEditsFirst)
{
    Resize(700);
    const auto paths = Listed(5);
    ASSERT_TRUE(engine_.LoadImage(paths[2].c_str(), 1));
    MessageLog messages;

    List().SelectSlot(3, true);
    strip_->OnDeleteImages();
    EXPECT_EQ(document_.saveQuestions, 0) << "the shown picture stays";
    EXPECT_FALSE(fs::exists(paths[3]));

    List().SelectSlot(1, true);
    List().SelectSlot(2, true);
    document_.saveModified = [] { return BOOL(0); };
    strip_->OnDeleteImages();
    EXPECT_EQ(document_.saveQuestions, 1);
    EXPECT_EQ(Entries(), (std::vector<std::string> {paths[0], paths[1], paths[2], paths[4]}));
    EXPECT_TRUE(fs::exists(paths[1]) && fs::exists(paths[2]));
    EXPECT_TRUE(document_.opens.empty());

    const std::string copy = Picture("copy.png");
    document_.saveModified = [this, &copy] {
        List().AddOrReplaceFile(QString::fromStdString(copy), 1);
        return BOOL(1);
    };
    strip_->OnDeleteImages();
    EXPECT_EQ(document_.saveQuestions, 2);
    EXPECT_EQ(Entries(), (std::vector<std::string> {copy, paths[0], paths[4]}));
    EXPECT_TRUE(InTrash("1.png") && InTrash("2.png"));
    ASSERT_EQ(document_.opens.size(), 1u);
    EXPECT_EQ(document_.opens[0].path, copy);
}

TEST_F(ThumbnailStrip, DeletingLeavesNotesOfFilesThatStayAndStopsForASynthesis)
{
    Resize(700);
    const auto paths = Listed(5);
    std::vector<std::time_t> times(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        ASSERT_TRUE(picture::FileCreationTime(paths[i], times[i]));
        ASSERT_TRUE(picture::WriteNote(dataFolder_, FileNameOf(paths[i]), times[i], "note"));
    }
    ASSERT_TRUE(engine_.LoadImage(paths[1].c_str(), 1));
    engine_.SetFluoSynthesis(1);
    List().SelectSlot(1, true);
    List().SelectSlot(3, true);
    MessageLog messages;

    strip_->OnDeleteImages();
    EXPECT_EQ(messages.texts,
        (std::vector<QString> {
            LoadString(IDS_ASK_DELETE_IMAGE), LoadString(IDS_FLUO_SYNTHESIS_INCOMPLETE)}));
    EXPECT_EQ(Entries(), (std::vector<std::string> {paths[0], paths[1], paths[2], paths[4]}))
        << "slot 3 went before the walk reached the current picture";
    EXPECT_TRUE(fs::exists(paths[1]));
    EXPECT_EQ(picture::ReadNote(dataFolder_, "1.png", times[1]), "note");
    EXPECT_EQ(picture::ReadNote(dataFolder_, "3.png", times[3]), "");
    EXPECT_EQ(picture::ReadNote(dataFolder_, "0.png", times[0]), "note");
    EXPECT_TRUE(document_.opens.empty());

    // A No keeps everything; a right click outside any item shows no menu.
    engine_.SetFluoSynthesis(0);
    List().SelectSlot(0, true);
    messages.Answer(IDNO);
    strip_->OnDeleteImages();
    EXPECT_EQ(List().GetCount(), 4);
    strip_->OnRightClickThumbnail(-1, QPoint(0, 0));
    EXPECT_EQ(menusShown_, 0);
}

TEST_F(ThumbnailStrip, LoadFolderOpensTheFirstPictureUnlessItIsAVideo)
{
    Resize(700);
    Picture("only.png");
    EXPECT_TRUE(strip_->LoadFolder(QString::fromStdString(folder_.string())));
    ASSERT_EQ(document_.opens.size(), 1u);
    EXPECT_EQ(document_.opens[0].path, Path("only.png"));
    EXPECT_EQ(document_.opens[0].index, 0);
    EXPECT_EQ(strip_->CaptionText(), " Current Picture:only.png");

    const fs::path videos = fs::path(home_.path().toStdString()) / "videos";
    fs::create_directory(videos);
    std::ofstream(videos / "run.avi") << "x";
    EXPECT_FALSE(strip_->LoadFolder(QString::fromStdString(videos.string())));
    ASSERT_EQ(document_.opens.size(), 2u);
    EXPECT_EQ(document_.opens[1].path, "") << "no picture";
    EXPECT_FALSE(engine_.HasImage());
    EXPECT_EQ(List().GetCount(), 1);
}

} // namespace
} // namespace browse_test
