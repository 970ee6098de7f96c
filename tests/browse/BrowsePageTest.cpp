// The Browse page with its two panels: the logo and scrolling of the page, the folder
// panel's Browse, and the information panel's fields, note and rename.
#include "BrowseFixture.h"

#include "browse/BrowsePageDlg.h"
#include "browse/ImageFolderDlg.h"
#include "browse/ImageInfoDlg.h"
#include "browse/NoteEdit.h"
#include "browse/ThumbnailStripDlg.h"
#include "controls/PanelHeaderDlg.h"
#include "controls/SkinButton.h"
#include "controls/SkinEdit.h"
#include "picture/NoteRecord.h"
#include "platform/cameramgr/VlxCamera.h"
#include "platform/ui/ResourceFiles.h"
#include "resources/MessageIds.h"
#include "resources/ResourceIds.h"

#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QUrl>

namespace browse_test {
namespace {

class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    std::vector<QUrl> urls;
public slots:
    void Open(const QUrl& url) { urls.push_back(url); }
};

class BrowsePage : public BrowseTest
{
protected:
    BrowsePage()
    {
        strip_ = std::make_unique<CThumbnailStripDlg>(engine_, services_, nullptr);
        services_.BindThumbnailStrip(strip_.get());
        page_ = std::make_unique<CBrowsePageDlg>(engine_, services_, nullptr);
        page_->show();
    }
    ~BrowsePage() override
    {
        page_.reset();
        services_.BindThumbnailStrip(nullptr);
    }
    CImageInfoDlg& Info() { return *page_->InfoPanel(); }
    int SectionsBottom() { return page_->Sections().back()->geometry().bottom() + 1; }

    std::unique_ptr<CThumbnailStripDlg> strip_;
    std::unique_ptr<CBrowsePageDlg> page_;
};

TEST_F(BrowsePage, LogoAndScrollingFollowThePageHeight)
{
    page_->resize(218, 900);
    const int bottom = SectionsBottom();
    ASSERT_LT(bottom + 80, 900);
    EXPECT_EQ(page_->Sections()[0]->pos(), QPoint(5, 22));
    EXPECT_EQ(page_->Sections()[1]->y(), page_->Sections()[0]->geometry().bottom() + 1 + 5);
    EXPECT_EQ(page_->Logo()->geometry(), QRect(40, 900 - 41 - 30, 121, 41));
    EXPECT_EQ(page_->UpdateButton()->geometry().topLeft(), QPoint(40, 900 - 41 - 30 + 41 + 8));
    EXPECT_FALSE(page_->Extent().scrollable);

    // Too low for the sections: the logo goes 30 below them and the page scrolls.
    page_->resize(218, bottom + 20);
    EXPECT_EQ(page_->Logo()->y(), bottom + 30);
    ASSERT_TRUE(page_->Extent().scrollable);
    page_->OnVScroll(browse::kLineDown);
    page_->OnVScroll(browse::kLineDown);
    EXPECT_EQ(page_->ScrollPos(), 2);
    EXPECT_EQ(page_->Sections()[0]->y(), 22 - 20);
    EXPECT_EQ(page_->Logo()->y(), bottom + 30 - 20);

    // A relayout that leaves the content as tall keeps the place...
    SendMessage(page_->GetHandle(), WM_PANEL_RELAYOUT, 0, 0);
    EXPECT_EQ(page_->ScrollPos(), 2);
    EXPECT_EQ(page_->Sections()[0]->y(), 22 - 20);
    // ...and one after the content shrank starts at the top again.
    page_->Sections()[1]->ShowExpandButton(1);
    page_->Sections()[1]->SetExpanded(0);
    EXPECT_EQ(page_->ScrollPos(), 0);
    EXPECT_EQ(page_->Sections()[0]->y(), 22);
}

TEST_F(BrowsePage, ALogoClickOpensTheMakersSite)
{
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "Open");
    page_->resize(218, 900);
    Press(page_.get(), page_->Logo()->geometry().center());
    Press(page_.get(), QPoint(2, 2));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    ASSERT_EQ(catcher.urls.size(), 1u);
    EXPECT_EQ(catcher.urls[0].toString(), LoadString(IDS_WEB_SITE));
}

TEST_F(BrowsePage, PanelsAreBoundWhileTheyLive)
{
    EXPECT_EQ(&services_.ImageInfoPanel(), static_cast<IImageInfoDlg*>(page_->InfoPanel()));
    EXPECT_EQ(&services_.ImageFolderPanel(), static_cast<IImageFolderDlg*>(page_->FolderPanel()));
    page_->DeleteSectionHeaders();
    EXPECT_EQ(page_->InfoPanel(), nullptr);
    services_.ImageInfoPanel().ShowImageInfo(); // the stand-in
    EXPECT_TRUE(services_.ImageFolderPanel().GetPath().isEmpty());
}

TEST_F(BrowsePage, FolderPanelBrowsesAChosenFolder)
{
    Picture("x.png");
    CImageFolderDlg& panel = *page_->FolderPanel();
    std::vector<QString> starts;
    panel.SetFolderChooser([&](const QString& start) {
        starts.push_back(start);
        return QString::fromStdString(folder_.string());
    });
    panel.ShowPath(QStringLiteral("/somewhere/"));
    panel.OnBrowse();
    EXPECT_EQ(starts, (std::vector<QString> {QStringLiteral("/somewhere/")}));
    EXPECT_EQ(panel.GetPath().toStdString(), folder_.string() + "/");
    EXPECT_EQ(strip_->List().GetFolder().toStdString(), folder_.string() + "/");
    ASSERT_EQ(document_.opens.size(), 1u);
    EXPECT_EQ(document_.opens[0].path, Path("x.png"));

    // The root keeps its one separator; a cancel changes nothing.
    panel.SetFolderChooser([](const QString&) { return QStringLiteral("/"); });
    panel.OnBrowse();
    EXPECT_EQ(panel.GetPath(), "/");
    panel.SetFolderChooser([](const QString&) { return QString(); });
    panel.OnBrowse();
    EXPECT_EQ(panel.GetPath(), "/");
}

TEST_F(BrowsePage, WithoutACaptureFolderStripAndFieldStartInTheWorkingFolder)
{
    // The list's first folder is the working folder: a start-up load naming no folder must
    // still list it, and the field must name it.
    Picture("start.png");
    CameraMgrParameter record;
    VlxCameraGetMgrParameter(&record);
    CaptureConfig config = record.captureConfig;
    config.folder.clear();
    VlxCameraSetCameraCaptureConfig(&config);
    const QString savedCurrent = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(folder_.string())));

    CThumbnailStripDlg strip(engine_, services_, nullptr);
    services_.BindThumbnailStrip(&strip);
    EXPECT_EQ(strip.LoadFolder(QString::fromStdString(config.folder)), 1);
    EXPECT_EQ(strip.List().GetCount(), 1);
    ASSERT_FALSE(document_.opens.empty());
    EXPECT_EQ(document_.opens.back().path, Path("start.png"));
    CImageFolderDlg panel(services_, nullptr);
    EXPECT_EQ(panel.GetPath().toStdString(), folder_.string() + "/");

    services_.BindThumbnailStrip(strip_.get());
    QDir::setCurrent(savedCurrent);
}

TEST_F(BrowsePage, InformationFieldsShowThePictureAndClearWithout)
{
    const std::string path = Picture("cells.png", 64, 48);
    ASSERT_TRUE(engine_.LoadImage(path.c_str(), 1));
    Info().ShowImageInfo();
    EXPECT_EQ(Info().FieldText(CImageInfoDlg::IDC_FILE_NAME), "cells.png");
    EXPECT_EQ(Info().FieldText(CImageInfoDlg::IDC_BITS), "24");
    EXPECT_EQ(Info().FieldText(CImageInfoDlg::IDC_SIZE), "64x48");
    EXPECT_FALSE(Info().FieldText(CImageInfoDlg::IDC_TIME).isEmpty());
    EXPECT_TRUE(Info().FieldText(CImageInfoDlg::IDC_FILE_SIZE).endsWith("Byte"));

    engine_.LoadImage("", 1);
    Info().ShowImageInfo();
    for (int id : {CImageInfoDlg::IDC_FILE_NAME, CImageInfoDlg::IDC_TIME, CImageInfoDlg::IDC_BITS,
             CImageInfoDlg::IDC_SIZE, CImageInfoDlg::IDC_FILE_SIZE, CImageInfoDlg::IDC_NOTE})
        EXPECT_TRUE(Info().FieldText(id).isEmpty()) << id;
}

TEST_F(BrowsePage, APictureWhoseNameIsNoUtf8TextIsListedOpenedAndRenamed)
{
    MessageLog messages;
    // "café.jpg" named in Latin-1: its é is the byte E9, which is no UTF-8 text.
    const std::string latin1 = Picture("caf\xE9.jpg", 40, 30);
    const QString shown = QStringLiteral("caf\uFFFD.jpg");
    strip_->LoadFolder(FromPath(folder_.string()));
    ASSERT_EQ(strip_->List().Model().Files(), (std::vector<std::string> {latin1}));
    EXPECT_EQ(strip_->List().SlotText(0), shown);
    ASSERT_EQ(document_.opens.size(), 1u);
    EXPECT_EQ(document_.opens.back().path, latin1);
    int width = 0;
    int height = 0;
    engine_.GetImageSize(&width, &height);
    EXPECT_EQ(width, 40);
    Info().ShowImageInfo();
    EXPECT_EQ(Info().FieldText(CImageInfoDlg::IDC_FILE_NAME), shown);

    // Saved with the name as shown: the note is stored under the file's own name.
    std::time_t created = 0;
    ASSERT_TRUE(picture::FileCreationTime(latin1, created));
    Info().NoteField().setPlainText(QStringLiteral("cells"));
    Info().OnSave();
    EXPECT_TRUE(messages.texts.empty());
    EXPECT_TRUE(fs::exists(latin1));
    EXPECT_EQ(picture::ReadNote(dataFolder_, "caf\xE9.jpg", created), "cells");

    // Renamed, on disk and in the list, and the note goes with it.
    Info().FileNameField().setText(QStringLiteral("cafe"));
    Info().OnSave();
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_FALSE(fs::exists(latin1));
    EXPECT_TRUE(fs::exists(Path("cafe.jpg")));
    EXPECT_EQ(strip_->List().Model().Files(), (std::vector<std::string> {Path("cafe.jpg")}));
    EXPECT_EQ(picture::ReadNote(dataFolder_, "cafe.jpg", created), "cells");
}

class InfoRename : public BrowsePage
{
protected:
    // a.jpg is the current picture, listed, with the note "first".
    void SetUp() override
    {
        a_ = Picture("a.jpg");
        strip_->List().AddOrReplaceFile(QString::fromStdString(a_), 1);
        ASSERT_TRUE(engine_.LoadImage(a_.c_str(), 1));
        Info().ShowImageInfo();
        Info().NoteField().setPlainText(QStringLiteral("first"));
        ASSERT_TRUE(picture::FileCreationTime(a_, created_));
    }
    void Type(const QString& name) { Info().FileNameField().setText(name); }
    std::string CurrentPath()
    {
        ImageInfo info;
        engine_.GetImageInfo(&info);
        return info.path;
    }

    std::string a_;
    std::time_t created_ = 0;
};

TEST_F(InfoRename, NamingTable)
{
    MessageLog messages;
    const struct
    {
        const char* typed;
        const char* result;
    } cases[] = {
        {"b.png", "b.jpg"}, // the typed short extension is dropped
        {"report.final", "report.final.jpg"}, {"A", "A.jpg"}, // another case is another name here
    };
    std::string current = a_;
    for (const auto& c : cases) {
        Type(QString::fromUtf8(c.typed));
        Info().OnSave();
        const std::string renamed = Path(c.result);
        EXPECT_TRUE(fs::exists(renamed)) << c.typed;
        EXPECT_FALSE(fs::exists(current)) << c.typed;
        EXPECT_EQ(CurrentPath(), renamed);
        EXPECT_EQ(strip_->List().Model().Files(), (std::vector<std::string> {renamed}));
        EXPECT_EQ(Info().FieldText(CImageInfoDlg::IDC_FILE_NAME).toStdString(), c.result);
        current = renamed;
    }
    EXPECT_EQ(messages.texts.size(), 3u) << "one question per rename";
    EXPECT_EQ(messages.texts[0], LoadString(IDS_ASK_RENAME_FILES));
}

TEST_F(InfoRename, UnchangedNameStoresTheNoteWithoutAQuestion)
{
    MessageLog messages;
    Info().NoteField().setPlainText(QStringLiteral("edited"));
    Type(QStringLiteral("a.bmp"));
    Info().OnSave();
    EXPECT_TRUE(messages.texts.empty());
    EXPECT_TRUE(fs::exists(a_));
    EXPECT_EQ(picture::ReadNote(dataFolder_, "a.jpg", created_), "edited");

    // A note that cannot be written (a folder holds its file's place) is not lost unsaid.
    fs::remove(fs::path(dataFolder_) / "PicRecord" / picture::NoteFileName("a.jpg", created_));
    fs::create_directories(
        fs::path(dataFolder_) / "PicRecord" / picture::NoteFileName("a.jpg", created_));
    Info().NoteField().setPlainText(QStringLiteral("lost?"));
    Info().OnSave();
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_EQ(messages.texts[0], LoadString(IDS_NOTE_NOT_STORED));
}

// Whatever holds the old path follows the file; the picture itself stays as it is shown.
TEST_F(InfoRename, TheNoteTheDocumentAndTheListFollowTheFileAndTheEditsStay)
{
    MessageLog messages;
    Info().OnSave(); // the note of a.jpg, written under its name
    ASSERT_EQ(picture::ReadNote(dataFolder_, "a.jpg", created_), "first");
    engine_.SetBrightness(40);
    ASSERT_TRUE(engine_.IsBrightnessPending());
    strip_->AddListChangedReceiver(imagePage_.GetHandle());
    imagePage_.messages.clear();

    Type(QStringLiteral("b"));
    Info().OnSave();
    Pump();
    EXPECT_EQ(picture::ReadNote(dataFolder_, "a.jpg", created_), "");
    EXPECT_EQ(picture::ReadNote(dataFolder_, "b.jpg", created_), "first");
    EXPECT_EQ(document_.renames,
        (std::vector<std::pair<std::string, std::string>> {{a_, Path("b.jpg")}}));
    EXPECT_EQ(imagePage_.Only(WM_IMAGELIST_CHANGED).size(), 1u)
        << "the pickers read the list again";
    EXPECT_EQ(strip_->CaptionText(), " Current Picture:b.jpg");
    EXPECT_TRUE(imagePage_.Only(WM_RESET_ADJUSTMENTS).empty())
        << "the sliders keep showing the edit";
    EXPECT_TRUE(engine_.IsBrightnessPending());
    EXPECT_FALSE(engine_.IsSaved()) << "a new name saves no edit";
}

// The note is stored under the new name before the old name's note goes, also under a name
// too long for the plain note file name.
TEST_F(InfoRename, TheNoteMovesOnlyOnceStoredUnderTheNewName)
{
    MessageLog messages;
    Info().OnSave();
    ASSERT_EQ(picture::ReadNote(dataFolder_, "a.jpg", created_), "first");

    // 255 bytes with the extension, the longest name a file may have.
    const std::string longest = std::string(251, 'n') + ".jpg";
    Type(QString(251, u'n'));
    Info().OnSave();
    EXPECT_EQ(messages.texts.size(), 1u) << "only the question";
    EXPECT_EQ(CurrentPath(), Path(longest));
    EXPECT_EQ(picture::ReadNote(dataFolder_, longest, created_), "first");
    EXPECT_EQ(picture::ReadNote(dataFolder_, "a.jpg", created_), "");

    // The new name's note cannot be written (a folder holds its place): the file is
    // renamed, the note stays under the old name, and the user is told.
    fs::create_directories(
        fs::path(dataFolder_) / "PicRecord" / picture::NoteFileName("b.jpg", created_));
    messages.texts.clear();
    Type(QStringLiteral("b"));
    Info().OnSave();
    EXPECT_EQ(CurrentPath(), Path("b.jpg"));
    ASSERT_EQ(messages.texts.size(), 2u);
    EXPECT_EQ(messages.texts[1], LoadString(IDS_NOTE_NOT_MOVED));
    EXPECT_EQ(picture::ReadNote(dataFolder_, longest, created_), "first");
}

TEST_F(InfoRename, RefusedRenamesChangeNothing)
{
    MessageLog messages;
    const std::string b = Picture("b.jpg", 10, 10);
    const std::string bBytes = ReadFile(b);
    const std::string upper = Picture("A.jpg", 12, 12);
    const struct
    {
        const char* typed;
        UINT message;
    } cases[] = {
        {"b", IDS_RENAME_EXISTS},
        {"A", IDS_RENAME_EXISTS}, // a case-only rename onto a different file
        {"../b", IDS_RENAME_FAILED},
        {"sub/x", IDS_RENAME_FAILED},
        {"", IDS_RENAME_FAILED},
    };
    for (const auto& c : cases) {
        messages.texts.clear();
        Type(QString::fromUtf8(c.typed));
        Info().OnSave();
        ASSERT_EQ(messages.texts.size(), 2u) << c.typed;
        EXPECT_EQ(messages.texts[1], LoadString(c.message)) << c.typed;
        EXPECT_TRUE(fs::exists(a_)) << c.typed;
        EXPECT_EQ(CurrentPath(), a_);
    }
    EXPECT_EQ(ReadFile(b), bBytes) << "nothing replaced";
    EXPECT_TRUE(fs::exists(upper));
    EXPECT_EQ(picture::ReadNote(dataFolder_, "a.jpg", created_), "") << "the note was not stored";

    // No rights in the folder: the rename fails and says so.
    {
        ReadOnlyFolder locked(folder_);
        ScopedNoFileOverride user;
        messages.texts.clear();
        Type(QStringLiteral("c"));
        Info().OnSave();
    }
    ASSERT_EQ(messages.texts.size(), 2u);
    EXPECT_EQ(messages.texts[1], LoadString(IDS_RENAME_FAILED));
    EXPECT_TRUE(fs::exists(a_));
    EXPECT_FALSE(fs::exists(Path("c.jpg")));

    // No to the question: nothing happens either.
    messages.Answer(IDNO);
    Type(QStringLiteral("d"));
    Info().OnSave();
    EXPECT_TRUE(fs::exists(a_));
}

} // namespace
} // namespace browse_test

#include "BrowsePageTest.moc"
