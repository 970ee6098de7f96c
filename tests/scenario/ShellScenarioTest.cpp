// Scenarios of the application shell: the tabs, clicked, wheeled or moved with the arrow
// keys, switch the page, the picture area and the tool bars; a picture is opened through the
// file dialog; a second start is refused while the first copy keeps running; the caption
// bar's Help menu opens the manual and the About box.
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
#include <QTabBar>

#include <functional>

namespace {

using scenario::Input;
using scenario::Step;
using scenario::steps::ClickTab;
using scenario::steps::Filled;
using scenario::steps::Home;
using scenario::steps::PictureArea;
using scenario::steps::PixelsOf;
using scenario::steps::Shown;
using scenario::steps::StartFolder;
using scenario::steps::WaitForPageOf;
using scenario::steps::WaitForPixelsOf;
using scenario::steps::WritePicture;

// Colours no specimen of the simulated camera has, so a picture showing them is the file.
constexpr QRgb kSeededColour = qRgb(250, 20, 200);
constexpr QRgb kOpenedColour = qRgb(20, 240, 60);
constexpr QSize kPictureSize {320, 240};

constexpr int kMostOfAPicture = kPictureSize.width() * kPictureSize.height() * 9 / 10;

// The user's capture folder holds a picture when the program starts, so the strip lists it
// and the document opens it.
class ShellScenario : public scenario::ScenarioSuite
{
public:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(
            WritePicture(StartFolder() / "Seeded.bmp", Filled(kPictureSize, kSeededColour)));
        StartProgram({.cameras = "colour"});
    }
};

TEST_F(ShellScenario, EveryWayOfChangingTheTabSwitchesThePageThePictureAreaAndTheToolBars)
{
    auto* tabs = Input::Find<QTabBar>(QString::number(CManageView::IDC_TAB));
    QWidget* live = Input::Find(Input::Path(CLiveVideoDlg::IDD, CLiveVideoDlg::IDC_DRAWING));
    ASSERT_TRUE(tabs != nullptr && live != nullptr);
    const auto name = [](int tab) {
        static const char* const kNames[] = {"Capture", "Browse", "Image"};
        return QString::fromUtf8(kNames[tab]);
    };
    // What a user sees once the tab `tab` is chosen, however it was.
    const auto checkWindowOf = [&](int tab) {
        ASSERT_TRUE(WaitForPageOf(tab));
        if (tab == IManageView::kCaptureTab) {
            ASSERT_TRUE(scenario::WaitUntil(
                [live] { return live->isVisible(); }, QStringLiteral("the live picture to show")));
            EXPECT_TRUE(Shown(CLiveToolBarDlg::IDD));
            EXPECT_FALSE(Shown(CBrowseToolBarDlg::IDD));
            EXPECT_TRUE(scenario::WaitForChange(live, scenario::ScreenPixels(live),
                QStringLiteral("the live picture to move on Capture")));
            EXPECT_EQ(PixelsOf(scenario::ScreenPixels(PictureArea()), kSeededColour), 0);
        } else {
            EXPECT_FALSE(live->isVisible());
            EXPECT_FALSE(Shown(CLiveToolBarDlg::IDD));
            EXPECT_TRUE(Shown(CBrowseToolBarDlg::IDD));
            EXPECT_TRUE(WaitForPixelsOf(kSeededColour, kMostOfAPicture,
                QStringLiteral("the listed picture on %1").arg(name(tab))));
        }
    };
    // A gesture moves from the tab `from` to its neighbour `to`.
    struct Gesture
    {
        const char* how;
        std::function<bool(int from, int to)> go;
    };
    const Gesture gestures[] = {
        {"click the tab", [tabs](int, int to) { return Input::ClickTab(tabs, to); }},
        // Towards the user is the next tab.
        {"turn the wheel over the tabs",
            [tabs](int from, int to) { return Input::Wheel(tabs, to > from ? -1 : 1); }},
        // Tab walks the focus to the tabs as a user does; the arrow keys then move along.
        {"press the arrow key on the tabs",
            [tabs](int from, int to) {
                return Input::FocusWithTab(tabs)
                    && Input::Key(to > from ? Qt::Key_Right : Qt::Key_Left);
            }},
    };

    Step(QStringLiteral("the Capture tab shows the live picture"));
    checkWindowOf(IManageView::kCaptureTab);
    for (const Gesture& gesture : gestures) {
        int at = IManageView::kCaptureTab;
        for (const int to : {IManageView::kBrowseTab, IManageView::kImageTab,
                 IManageView::kBrowseTab, IManageView::kCaptureTab}) {
            Step(QStringLiteral("%1: %2").arg(QString::fromUtf8(gesture.how), name(to)));
            ASSERT_TRUE(gesture.go(at, to));
            checkWindowOf(to);
            if (HasFatalFailure())
                return;
            at = to;
        }
    }
}

TEST_F(ShellScenario, CtrlOOpensThePictureChosenInTheFileDialog)
{
    const std::filesystem::path file = Home() / "Elsewhere/Opened.bmp";
    ASSERT_TRUE(WritePicture(file, Filled(kPictureSize, kOpenedColour)));

    Step(QStringLiteral("go to the Browse tab"));
    ASSERT_TRUE(ClickTab(IManageView::kBrowseTab));
    ASSERT_TRUE(scenario::WaitUntil(
        [] { return Shown(CBrowsePageDlg::IDD); }, QStringLiteral("the Browse page to show")));

    Step(QStringLiteral("press Ctrl+O and choose the picture"));
    TheProgram().Answers().ExpectFileDialog(QString::fromStdString(file.string()));
    ASSERT_TRUE(Input::Key(Qt::Key_O, Qt::ControlModifier));
    ASSERT_TRUE(TheProgram().Answers().WaitAnswered());
    EXPECT_TRUE(WaitForPixelsOf(
        kOpenedColour, kMostOfAPicture, QStringLiteral("the chosen picture to show")));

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
