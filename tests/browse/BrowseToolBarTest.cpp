// The browse tool bar: its button column and zoom text, the Save chain of "_bak" copies
// and its failures, Undo, Open, and deleting the last picture of a folder.
#include "BrowseFixture.h"

#include "browse/BrowseToolBarDlg.h"
#include "browse/ImageFolderDlg.h"
#include "browse/ThumbnailStripDlg.h"
#include "controls/SkinButton.h"
#include "platform/ui/ResourceFiles.h"
#include "resources/MessageIds.h"
#include "resources/ResourceIds.h"

#include <QLabel>

#include <sys/resource.h>

#include <csignal>

namespace browse_test {
namespace {

// Adds a thumbnail strip and a browse tool bar to the shared browse fixture and binds both into
// the services, so the bar's actions reach the strip's list and the document through them.
class BrowseToolBar : public BrowseTest
{
protected:
    BrowseToolBar()
    {
        // The strip is built and bound before the bar is constructed, so the bar comes into being
        // with a strip already reachable through the services.
        strip_ = std::make_unique<CThumbnailStripDlg>(engine_, services_, nullptr);
        services_.BindThumbnailStrip(strip_.get());
        bar_ = std::make_unique<CBrowseToolBarDlg>(engine_, services_, nullptr);
        services_.BindBrowseToolBar(bar_.get());
    }
    // Unbinds in the reverse order of binding; the body runs before the unique_ptr members destroy
    // the dialogs, so the services never hold a pointer to a destroyed widget.
    ~BrowseToolBar() override
    {
        services_.BindBrowseToolBar(nullptr);
        services_.BindThumbnailStrip(nullptr);
    }
    // `name` listed and opened through the document.
    std::string OpenListed(const std::string& name)
    {
        const std::string path = Path(name);
        // The file is put in the strip's list before the open, so the document opens a picture the
        // list already holds.
        strip_->GetList().AddOrReplaceFile(QString::fromStdString(path), 1);
        document_.OnOpenDocument(path.c_str(), OpenOrigin::UserChoice);
        return path;
    }
    // Files in the list model's order; the Save tests show each new copy going to the front.
    std::vector<std::string> Entries() { return strip_->List().Model().Files(); }
    std::string CurrentPath()
    {
        ImageInfo info;
        engine_.GetImageInfo(&info);
        return info.path;
    }
    // Counts every entry directly in the folder, subfolders included but not their contents; a
    // failed save must leave this count unchanged.
    std::size_t FilesInFolder() const
    {
        return std::size_t(
            std::distance(fs::directory_iterator(folder_), fs::directory_iterator()));
    }

    std::unique_ptr<CThumbnailStripDlg> strip_;
    std::unique_ptr<CBrowseToolBarDlg> bar_;
};

// With fourteen 24-pixel buttons at height 600, (600 − 26 − 336) / 13 gives a gap of 18 with
// remainder 4, and half of that remainder sets the first top at 26 + 2 = 28. At 900 the gap stops
// at 20 and the rest is centred (first top 165). At 120 the column does not fit, so the gap is 0
// and the first top is 26.
TEST_F(BrowseToolBar, ButtonColumnAndZoomText)
{
    bar_->show();
    const struct
    {
        int height;
        int firstTop;
        int gap;
    } cases[] = {{600, 28, 18}, {900, 165, 20}, {120, 26, 0}};
    for (const auto& c : cases) {
        bar_->resize(40, c.height);
        Pump();
        EXPECT_EQ(bar_->Button(CBrowseToolBarDlg::IDC_ROTATE_RIGHT).geometry(),
            QRect(8, c.firstTop, 24, 24))
            << c.height;
        EXPECT_EQ(bar_->Button(CBrowseToolBarDlg::IDC_ROTATE_LEFT).y(), c.firstTop + 24 + c.gap);
        // Save As is the fourteenth button, thirteen steps of button height plus gap below the
        // first.
        EXPECT_EQ(bar_->Button(CBrowseToolBarDlg::IDC_SAVE_AS).y(), c.firstTop + 13 * (24 + c.gap));
    }
    // Below 1000% the text keeps one decimal; from 1000% up the decimal is dropped.
    bar_->ShowZoomPercent(0.255f);
    EXPECT_EQ(bar_->ZoomText(), "25.5%");
    bar_->ShowZoomPercent(12.345f);
    EXPECT_EQ(bar_->ZoomText(), "1234%");

    // In the program's narrow column the whole text stays readable.
    bar_->resize(34, 600);
    Pump();
    // Takes zooms on both sides of the 1000% switch, and checks the label's text width against its
    // own width at the narrow column width of 34.
    for (float zoom : {0.539f, 9.995f, 12.345f}) {
        bar_->ShowZoomPercent(zoom);
        auto* label = bar_->findChild<QLabel*>(QString::number(CBrowseToolBarDlg::IDC_ZOOM_TEXT));
        ASSERT_NE(label, nullptr);
        EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()), label->width())
            << label->text().toStdString();
    }
}

// Each save writes "<name>_bak" beside the open file, opens the copy at list index 0, and puts it
// at the front of the list. Saving a copy therefore yields a copy of the copy. Saving the original
// again rewrites the same copy in place without adding a list entry.
TEST_F(BrowseToolBar, SaveWritesBakCopiesAndOpensThem)
{
    MessageLog messages;
    const std::string a = Picture("a.jpg", 80, 60);
    const std::string aBytes = ReadFile(a);
    OpenListed("a.jpg");

    bar_->SaveCopy();
    const std::string bak = Path("a_bak.jpg");
    ASSERT_TRUE(fs::exists(bak));
    EXPECT_EQ(CurrentPath(), bak);
    EXPECT_EQ(Entries(), (std::vector<std::string> {bak, a}));
    EXPECT_EQ(document_.opens.back().path, bak);
    EXPECT_EQ(document_.opens.back().index, 0);

    // The open picture is now a_bak.jpg, so the suffix is added to that name.
    bar_->SaveCopy();
    const std::string bakBak = Path("a_bak_bak.jpg");
    ASSERT_TRUE(fs::exists(bakBak));
    EXPECT_EQ(Entries(), (std::vector<std::string> {bakBak, bak, a}));

    // a.jpg again, edited: its copy replaces the earlier one, in the list as on disk.
    document_.OnOpenDocument(a.c_str(), OpenOrigin::UserChoice);
    engine_.SetBrightness(120);
    // The edit must be applied, not merely pending, before the save; otherwise the rewritten copy
    // could match the earlier one.
    ASSERT_EQ(engine_.ApplyPendingAdjustments(), 1);
    const std::string before = ReadFile(bak);
    bar_->SaveCopy();
    EXPECT_NE(ReadFile(bak), before);
    EXPECT_EQ(Entries(), (std::vector<std::string> {bakBak, bak, a}));
    EXPECT_EQ(ReadFile(a), aBytes) << "the picture's own file is never written";
    // An empty log means no save prompted or reported anything.
    EXPECT_TRUE(messages.texts.empty());
}

TEST_F(BrowseToolBar, SaveWaitsForTheFluorescenceCombinationToEnd)
{
    MessageLog messages(IDOK);
    Picture("a.jpg", 80, 60);
    const std::string a = OpenListed("a.jpg");
    const std::size_t opens = document_.opens.size();
    // While fluorescence synthesis is set, a save shows only the "incomplete" message and writes,
    // lists and opens nothing.
    engine_.SetFluoSynthesis(1);
    bar_->SaveCopy();
    EXPECT_EQ(messages.texts, (std::vector<QString> {LoadString(IDS_FLUO_SYNTHESIS_INCOMPLETE)}));
    EXPECT_FALSE(fs::exists(Path("a_bak.jpg")));
    EXPECT_EQ(Entries(), (std::vector<std::string> {a}));
    EXPECT_EQ(document_.opens.size(), opens);
    EXPECT_EQ(CurrentPath(), a);

    engine_.SetFluoSynthesis(0);
    bar_->SaveCopy();
    EXPECT_TRUE(fs::exists(Path("a_bak.jpg")));
    // The count is still one: the second save, made after synthesis ended, adds no message.
    EXPECT_EQ(messages.texts.size(), 1u);
}

// Two separate write failures: a folder that refuses new files, and a write cut off by a file-size
// limit. Neither may touch the existing copy, leave a temporary file behind, open anything, or
// clear the unsaved edit. Each must report exactly one message.
TEST_F(BrowseToolBar, AFailedSaveLeavesTheEarlierCopyWhole)
{
    MessageLog messages;
    Picture("a.jpg", 160, 120);
    const std::string a = OpenListed("a.jpg");
    bar_->SaveCopy();
    const std::string bak = Path("a_bak.jpg");
    const std::string kept = ReadFile(bak);
    ASSERT_FALSE(kept.empty());
    document_.OnOpenDocument(a.c_str(), OpenOrigin::UserChoice);
    engine_.SetBrightness(-80);
    ASSERT_EQ(engine_.ApplyPendingAdjustments(), 1);
    const std::size_t opens = document_.opens.size();
    const std::size_t files = FilesInFolder();

    // A folder that takes no file.
    {
        // Both guards live only for this one save.
        ReadOnlyFolder locked(folder_);
        ScopedNoFileOverride user;
        bar_->SaveCopy();
    }
    EXPECT_EQ(ReadFile(bak), kept);
    // A disk that fills up while the copy is written (a file-size limit fails the write
    // just as a full disk does).
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit limited = saved;
    // Only the soft limit is lowered, so the saved limits can be restored later without
    // privileges.
    limited.rlim_cur = 256;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    bar_->SaveCopy();
    // The limit is restored straight after the save, before the test reads any files.
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);
    std::signal(SIGXFSZ, SIG_DFL);

    EXPECT_EQ(ReadFile(bak), kept);
    EXPECT_EQ(FilesInFolder(), files) << "no temporary file left behind";
    EXPECT_EQ(messages.texts.size(), 2u) << "each failure is reported";
    EXPECT_EQ(document_.opens.size(), opens) << "nothing opened";
    EXPECT_EQ(CurrentPath(), a);
    // The save failed, so the brightness edit still counts as unsaved.
    EXPECT_FALSE(engine_.IsSaved()) << "the edit is still unsaved";
    EXPECT_EQ(Entries(), (std::vector<std::string> {bak, a}));
}

TEST_F(BrowseToolBar, DeletingTheLastPictureLeavesNone)
{
    MessageLog messages;
    Picture("only.png");
    ASSERT_TRUE(strip_->LoadFolder(QString::fromStdString(folder_.string())));
    ASSERT_EQ(CurrentPath(), Path("only.png"));

    // The log answers the delete question. Removing the only picture empties the list, and the
    // document is opened with an empty path, leaving the engine with no image.
    bar_->OnDelete();
    EXPECT_EQ(messages.texts, (std::vector<QString> {LoadString(IDS_ASK_DELETE_IMAGE)}));
    EXPECT_TRUE(InTrash("only.png"));
    EXPECT_EQ(strip_->List().GetCount(), 0);
    EXPECT_EQ(document_.opens.back().path, "");
    EXPECT_FALSE(engine_.HasImage());

    // Without a picture every button but Open does nothing.
    const std::size_t opens = document_.opens.size();
    bar_->OnDelete();
    bar_->SaveCopy();
    bar_->OnZoomIn();
    EXPECT_EQ(messages.texts.size(), 1u);
    EXPECT_EQ(document_.opens.size(), opens);
}

TEST_F(BrowseToolBar, ADeleteThatCannotReachTheTrashKeepsThePicture)
{
    MessageLog messages;
    Picture("a.png");
    Picture("b.png");
    ASSERT_TRUE(strip_->LoadFolder(QString::fromStdString(folder_.string())));
    const std::string current = CurrentPath();
    {
        ReadOnlyFolder locked(folder_);
        ScopedNoFileOverride user;
        bar_->OnDelete();
    }
    // The first message is the delete question; the second reports that the trash refused the
    // file.
    ASSERT_EQ(messages.texts.size(), 2u);
    EXPECT_EQ(messages.texts[1], LoadString(IDS_TRASH_FAILED));
    EXPECT_TRUE(fs::exists(current));
    EXPECT_EQ(strip_->List().GetCount(), 2);
    EXPECT_EQ(CurrentPath(), current);
}

// The trash keeps a record of each file under the file's name with a suffix added: a name
// too long for that record stays where it is, said so, instead of hanging the program.
TEST_F(BrowseToolBar, ANameTooLongForTheTrashRecordKeepsThePicture)
{
    // A 236-character stem plus ".png" (240 characters) reaches the trash, even when the trash
    // already holds that name. One character more, or a 255-character name, is refused with the
    // trash-failed message, and the file stays open.
    MessageLog messages;
    const struct
    {
        std::string name;
        bool trashed;
    } cases[] = {
        {std::string(236, 'n') + ".png", true},
        {std::string(236, 'n') + ".png", true}, // the trash holds that name already
        {std::string(237, 'n') + ".png", false},
        {std::string(251, 'n') + ".png", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.size());
        // Clearing the log per case makes the counts below cover only this case's delete.
        messages.texts.clear();
        Picture(c.name);
        const std::string path = OpenListed(c.name);
        bar_->OnDelete();
        EXPECT_EQ(fs::exists(path), !c.trashed);
        // One message is the delete question; a refused delete adds the trash-failed report.
        EXPECT_EQ(messages.texts.size(), c.trashed ? 1u : 2u);
        if (!c.trashed) {
            EXPECT_EQ(messages.texts.back(), LoadString(IDS_TRASH_FAILED));
            EXPECT_EQ(CurrentPath(), path);
        }
        // Cases reuse names, so each case removes its file from the list and the disk before the
        // next begins.
        strip_->GetList().RemoveFile(path, 0);
        fs::remove(path);
    }
}

TEST_F(BrowseToolBar, UndoCropAndOpen)
{
    MessageLog messages;
    Picture("x.png");
    const std::string x = OpenListed("x.png");

    engine_.SetBrightness(60);
    ASSERT_EQ(engine_.ApplyPendingAdjustments(), 1);
    // Undo clears the pending brightness and sends exactly one reset-adjustments message to the
    // image page.
    bar_->OnUndo();
    Pump();
    EXPECT_FALSE(engine_.IsBrightnessPending());
    EXPECT_EQ(imagePage_.Only(WM_RESET_ADJUSTMENTS).size(), 1u);

    bar_->Button(CBrowseToolBarDlg::IDC_CROP).SetCheck(1);
    bar_->OnCrop();
    EXPECT_EQ(document_.toolMode, IHarrowbyDoc::kToolCrop);
    // Move leaves the crop check alone, but a zoom clears it and returns the document to pan mode.
    bar_->OnMove();
    EXPECT_EQ(bar_->Button(CBrowseToolBarDlg::IDC_CROP).GetCheck(), 1)
        << "Move leaves Crop checked";
    bar_->OnZoomIn();
    EXPECT_EQ(bar_->Button(CBrowseToolBarDlg::IDC_CROP).GetCheck(), 0);
    EXPECT_EQ(document_.toolMode, IHarrowbyDoc::kToolPan);
    document_.toolMode = IHarrowbyDoc::kToolMeasure;
    bar_->OnZoomFit();
    EXPECT_EQ(document_.toolMode, IHarrowbyDoc::kToolMeasure) << "a zoom ends measuring";

    // Open: starts in the folder panel's folder, lists the file's folder and opens it.
    const fs::path other = fs::path(home_.path().toStdString()) / "other";
    fs::create_directory(other);
    const std::string y = (other / "y.png").string();
    ASSERT_TRUE(WritePicture(y, 8, 8, 1, 2, 3));
    ASSERT_TRUE(WritePicture((other / "z.png").string(), 8, 8, 1, 2, 3));
    CImageFolderDlg folderPanel(services_);
    services_.BindImageFolderPanel(&folderPanel);
    folderPanel.ShowPath(QString::fromStdString(folder_.string() + "/"));
    std::string started;
    // The injected chooser records the folder it was started in and picks y.png from another
    // folder, standing in for a file dialog.
    bar_->SetOpenFileChooser([&](std::string& path, const std::string& folder) {
        started = folder;
        path = y;
        return true;
    });
    bar_->OnOpen();
    // Unbound before the stack-held panel goes out of scope at the end of the test.
    services_.BindImageFolderPanel(nullptr);
    EXPECT_EQ(started, folder_.string() + "/");
    EXPECT_EQ(folderPanel.GetPath().toStdString(), other.string() + "/");
    EXPECT_EQ(strip_->List().GetFolder().toStdString(), other.string() + "/");
    // Opening y.png relists its folder, so the list holds y.png and z.png, and the open index is
    // y.png's place in that list.
    EXPECT_EQ(strip_->List().GetCount(), 2);
    EXPECT_EQ(CurrentPath(), y);
    EXPECT_EQ(document_.opens.back().index, strip_->List().Model().IndexOf(y));
}

} // namespace
} // namespace browse_test
