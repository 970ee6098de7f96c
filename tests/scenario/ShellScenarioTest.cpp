// Scenarios of the application shell: the tabs switch the page, the picture area and the
// tool bars; a picture is opened through the file dialog; a second start is refused while
// the first copy keeps running; the caption bar's Help menu opens the manual and the About
// box.
#include "PictureSteps.h"
#include "Scenario.h"

#include "app/AboutDlg.h"
#include "app/HarrowbyApp.h"
#include "app/MainFrame.h"
#include "app/ManageView.h"
#include "app/TitleBarDlg.h"
#include "browse/BrowsePageDlg.h"
#include "browse/BrowseToolBarDlg.h"
#include "camera/CapturePageDlg.h"
#include "camera/LiveToolBarDlg.h"
#include "camera/LiveVideoDlg.h"
#include "controls/SkinTabCtrl.h"
#include "imaging/ImagePageDlg.h"
#include "platform/cameramgr/VlxCamera.h"
#include "platform/ui/ResourceFiles.h"
#include "resources/ResourceIds.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace {

using scenario::Input;
using scenario::Step;
using scenario::steps::Home;
using scenario::steps::PictureArea;
using scenario::steps::PixelsOf;

// Colours no specimen of the simulated camera has, so a picture showing them is the file.
constexpr QRgb kSeededColour = qRgb(250, 20, 200);
constexpr QRgb kOpenedColour = qRgb(20, 240, 60);
constexpr QSize kPictureSize {320, 240};

// A plain picture of one colour, as a user's folder might hold.
void WritePicture(const std::filesystem::path& file, QRgb colour)
{
    std::filesystem::create_directories(file.parent_path());
    QImage picture(kPictureSize, QImage::Format_RGB32);
    picture.fill(colour);
    ASSERT_TRUE(picture.save(QString::fromStdString(file.string()))) << file;
}

// Most of the picture of `colour` shows in the picture area.
[[nodiscard]] bool WaitForPictureOf(QRgb colour, const QString& what)
{
    const int most = kPictureSize.width() * kPictureSize.height() * 9 / 10;
    return scenario::WaitUntil(
        [&] { return PixelsOf(scenario::ScreenPixels(PictureArea()), colour) >= most; }, what,
        [&] {
            return QStringLiteral("%1 pixels of that colour")
                .arg(PixelsOf(scenario::ScreenPixels(PictureArea()), colour));
        });
}

bool Shown(int id)
{
    QWidget* widget = Input::Find(QString::number(id));
    return widget != nullptr && widget->isVisible();
}

// The user's capture folder holds a picture when the program starts, so the strip lists it
// and the document opens it.
class ShellScenario : public scenario::ScenarioSuite
{
public:
    static void SetUpTestSuite()
    {
        WritePicture(Home() / "Pictures/Quillmoor/Seeded.bmp", kSeededColour);
        StartProgram({.cameras = "colour"});
    }

protected:
    [[nodiscard]] static bool ClickTab(int tab)
    {
        return Input::ClickTab(
            Input::Find<CSkinTabCtrl>(QString::number(CManageView::IDC_TAB)), tab);
    }
};

TEST_F(ShellScenario, TabsSwitchThePageThePictureAreaAndTheToolBars)
{
    QWidget* live = Input::Find(Input::Path(CLiveVideoDlg::IDD, CLiveVideoDlg::IDC_DRAWING));
    ASSERT_NE(live, nullptr);

    Step(QStringLiteral("the Capture tab shows the live picture"));
    EXPECT_TRUE(Shown(CCapturePageDlg::IDD));
    EXPECT_TRUE(Shown(CLiveToolBarDlg::IDD));
    EXPECT_FALSE(Shown(CBrowseToolBarDlg::IDD));
    EXPECT_EQ(PixelsOf(scenario::ScreenPixels(PictureArea()), kSeededColour), 0);

    Step(QStringLiteral("click the Browse tab"));
    ASSERT_TRUE(ClickTab(IManageView::kBrowseTab));
    ASSERT_TRUE(scenario::WaitUntil(
        [] { return Shown(CBrowsePageDlg::IDD); }, QStringLiteral("the Browse page to show")));
    EXPECT_FALSE(Shown(CCapturePageDlg::IDD));
    EXPECT_FALSE(live->isVisible());
    EXPECT_FALSE(Shown(CLiveToolBarDlg::IDD));
    EXPECT_TRUE(Shown(CBrowseToolBarDlg::IDD));
    EXPECT_TRUE(WaitForPictureOf(kSeededColour, QStringLiteral("the listed picture on Browse")));

    Step(QStringLiteral("click the Image tab"));
    ASSERT_TRUE(ClickTab(IManageView::kImageTab));
    ASSERT_TRUE(scenario::WaitUntil(
        [] { return Shown(CImagePageDlg::IDD); }, QStringLiteral("the Image page to show")));
    EXPECT_FALSE(Shown(CBrowsePageDlg::IDD));
    EXPECT_FALSE(live->isVisible());
    EXPECT_TRUE(Shown(CBrowseToolBarDlg::IDD));
    EXPECT_TRUE(WaitForPictureOf(kSeededColour, QStringLiteral("the listed picture on Image")));

    Step(QStringLiteral("click the Capture tab"));
    ASSERT_TRUE(ClickTab(IManageView::kCaptureTab));
    ASSERT_TRUE(scenario::WaitUntil(
        [] { return Shown(CCapturePageDlg::IDD); }, QStringLiteral("the Capture page to show")));
    EXPECT_FALSE(Shown(CImagePageDlg::IDD));
    EXPECT_TRUE(Shown(CLiveToolBarDlg::IDD));
    EXPECT_FALSE(Shown(CBrowseToolBarDlg::IDD));
    ASSERT_TRUE(scenario::WaitUntil(
        [live] { return live->isVisible(); }, QStringLiteral("the live picture to show")));
    EXPECT_TRUE(scenario::WaitForChange(
        live, scenario::ScreenPixels(live), QStringLiteral("the live picture to move on Capture")));
    EXPECT_EQ(PixelsOf(scenario::ScreenPixels(PictureArea()), kSeededColour), 0);
}

TEST_F(ShellScenario, CtrlOOpensThePictureChosenInTheFileDialog)
{
    const std::filesystem::path file = Home() / "Elsewhere/Opened.bmp";
    WritePicture(file, kOpenedColour);

    Step(QStringLiteral("go to the Browse tab"));
    ASSERT_TRUE(ClickTab(IManageView::kBrowseTab));
    ASSERT_TRUE(scenario::WaitUntil(
        [] { return Shown(CBrowsePageDlg::IDD); }, QStringLiteral("the Browse page to show")));

    Step(QStringLiteral("press Ctrl+O and choose the picture"));
    TheProgram().Answers().ExpectFileDialog(QString::fromStdString(file.string()));
    ASSERT_TRUE(Input::Key(Qt::Key_O, Qt::ControlModifier));
    ASSERT_TRUE(TheProgram().Answers().WaitAnswered());
    EXPECT_TRUE(WaitForPictureOf(kOpenedColour, QStringLiteral("the chosen picture to show")));

    Step(QStringLiteral("back to the Capture tab"));
    ASSERT_TRUE(ClickTab(IManageView::kCaptureTab));
    EXPECT_TRUE(scenario::WaitUntil(
        [] { return Shown(CCapturePageDlg::IDD); }, QStringLiteral("the Capture page to show")));
}

TEST_F(ShellScenario, ASecondStartIsRefusedAndTheFirstCopyKeepsRunning)
{
    Step(QStringLiteral("start the program a second time"));
    TheProgram().Answers().ExpectMessageBox(LoadString(IDS_ALREADY_RUNNING), QMessageBox::Ok);
    std::unique_ptr<CHarrowbyApp> second = TheProgram().StartAnother();
    EXPECT_TRUE(second == nullptr) << "the second start went on to run";
    ASSERT_TRUE(TheProgram().Answers().WaitAnswered());
    second.reset();

    Step(QStringLiteral("the first copy still runs its camera"));
    EXPECT_TRUE(TheProgram().Frame().isVisible());
    CameraMgrParameter record;
    VlxCameraGetMgrParameter(&record);
    EXPECT_EQ(record.stopped, 0);
    QWidget* live = Input::Find(Input::Path(CLiveVideoDlg::IDD, CLiveVideoDlg::IDC_DRAWING));
    ASSERT_NE(live, nullptr);
    EXPECT_TRUE(scenario::WaitForChange(live, scenario::ScreenPixels(live),
        QStringLiteral("the first copy's live picture to keep moving")));
}

// A desktop opener of the scenario's own, first on the program's PATH while alive: it notes
// the file it is handed and ends with `code` (3 is the opener's "no viewer for this").
class DesktopOpener
{
public:
    explicit DesktopOpener(int code)
        : folder_(Home() / "opener")
        , path_(qgetenv("PATH"))
    {
        std::filesystem::create_directories(folder_);
        QFile script(QString::fromStdString((folder_ / "xdg-open").string()));
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > \"%1.part\" && "
                                    "mv \"%1.part\" \"%1\"\nexit %2\n")
                         .arg(QString::fromStdString(Handed().string()))
                         .arg(code)
                         .toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        std::filesystem::remove(Handed());
        qputenv("PATH", QByteArray::fromStdString(folder_.string()) + ':' + path_);
    }
    ~DesktopOpener() { qputenv("PATH", path_); }
    DesktopOpener(const DesktopOpener&) = delete;
    DesktopOpener& operator=(const DesktopOpener&) = delete;

    std::filesystem::path Handed() const { return folder_ / "handed"; }
    [[nodiscard]] bool WaitHanded(const QString& file) const
    {
        return scenario::WaitUntil(
            [this, file] {
                QFile handed(QString::fromStdString(Handed().string()));
                return handed.open(QIODevice::ReadOnly)
                    && QString::fromUtf8(handed.readAll()) == file;
            },
            QStringLiteral("the desktop's opener to be handed %1").arg(file));
    }

private:
    std::filesystem::path folder_;
    QByteArray path_;
};

[[nodiscard]] bool ClickHelp()
{
    return Input::Click(
        Input::Find(Input::Path(QStringLiteral("captionBar"), CTitleBarDlg::IDC_HELP)));
}

TEST_F(ShellScenario, HelpHandsTheManualToTheDesktopAndSaysWhereItIsWhenNoViewerShowsIt)
{
    const QString manual = GetAppDirectory() + LoadString(IDS_HELP_FILE);
    ASSERT_TRUE(QFileInfo(manual).isFile()) << manual.toStdString();

    Step(QStringLiteral("Help, Help, with no viewer for the manual"));
    {
        DesktopOpener opener(3);
        TheProgram().Answers().ExpectMenuItem(LoadString(IDS_HELP));
        TheProgram().Answers().ExpectMessageBox(
            LoadString(IDS_HELP_OPEN_FAILED) + QLatin1Char('\n') + manual, QMessageBox::Ok);
        ASSERT_TRUE(ClickHelp());
        EXPECT_TRUE(opener.WaitHanded(manual));
        ASSERT_TRUE(TheProgram().Answers().WaitAnswered());
    }

    Step(QStringLiteral("Help, Help, with a viewer that shows it"));
    DesktopOpener opener(0);
    TheProgram().Answers().ExpectMenuItem(LoadString(IDS_HELP));
    ASSERT_TRUE(ClickHelp());
    ASSERT_TRUE(TheProgram().Answers().WaitAnswered());
    EXPECT_TRUE(opener.WaitHanded(manual));
}

TEST_F(ShellScenario, AboutShowsTheMakersLinesWhole)
{
    Step(QStringLiteral("Help, About Quillmoor"));
    QStringList lines;
    TheProgram().Answers().ExpectMenuItem(LoadString(IDS_ABOUT));
    TheProgram().Answers().Expect(QStringLiteral("the About box"), [&lines](QWidget& about) {
        for (const int id : {CAboutDlg::IDC_WEB_SITE, CAboutDlg::IDC_PHONE, CAboutDlg::IDC_EMAIL}) {
            const auto* line = about.findChild<QLabel*>(QString::number(id));
            if (line == nullptr || !line->isVisible())
                continue;
            // A line shows whole when its text fits the label and the label the box.
            const bool whole = line->fontMetrics().horizontalAdvance(line->text()) <= line->width()
                && about.rect().contains(line->geometry());
            lines << (whole ? line->text() : QStringLiteral("cut: ") + line->text());
        }
        const auto buttons = about.findChildren<QPushButton*>();
        const auto ok = std::find_if(buttons.begin(), buttons.end(),
            [](const QPushButton* button) { return button->text() == QStringLiteral("OK"); });
        return ok != buttons.end() && Input::Click(*ok);
    });
    ASSERT_TRUE(ClickHelp());
    ASSERT_TRUE(TheProgram().Answers().WaitAnswered());
    EXPECT_EQ(lines,
        (QStringList {
            LoadString(IDS_WEB_SITE), LoadString(IDS_ABOUT_PHONE), LoadString(IDS_ABOUT_EMAIL)}));
}

} // namespace
