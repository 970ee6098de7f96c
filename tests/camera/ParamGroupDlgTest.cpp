// The parameter groups panel against the simulated camera manager: exact names, the
// group limits, what Save, Load and Delete make the manager and the page do, a refused
// add, the enabling rules, and groups kept across a restart of the manager.
#include "camera/ParamGroupDlg.h"
#include "CameraPanelsFixture.h"

#include "camera/CameraPanelDlg.h"
#include "camera/CapturePageDlg.h"
#include "camera/CoolingDlg.h"
#include "camera/WhiteBalanceWizardDlg.h"
#include "controls/PanelHeaderDlg.h"

#include "controls/SkinButton.h"
#include "controls/SkinComboBox.h"
#include "controls/SkinSlider.h"
#include "platform/ui/ResourceFiles.h"
#include "resources/ResourceIds.h"
#include "support/FileLimits.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>

#include <cctype>
#include <fstream>
#include <iterator>
#include <memory>

namespace {

// The page as the panel calls it: every call logged.
class GroupsPage final : public ICapturePageDlg
{
public:
    // Logs the page calls the panel makes, so a test can check which page actions a load triggers
    // and in what order. The other calls do nothing.
    explicit GroupsPage(CallLog& log)
        : log_(log)
    { }
    HWND GetHandle() const override { return 0; }
    void ReloadCameraPanels() override { log_.push_back("page.ReloadCameraPanels"); }
    void LayoutPanels() override { log_.push_back("page.LayoutPanels"); }
    void DeleteSectionHeaders() override { }
    void ExpandSection(int index) override
    {
        log_.push_back("page.ExpandSection " + std::to_string(index));
    }

private:
    CallLog& log_;
};

// Only UpdateFlipChecks is logged; the other calls do nothing and the widget is null.
class GroupsToolBar final : public ILiveToolBarDlg
{
public:
    explicit GroupsToolBar(CallLog& log)
        : log_(log)
    { }
    QWidget* GetWidget() override { return nullptr; }
    void ShowZoomPercent(float) override { }
    void EnableByCamera() override { }
    void UpdateFlipChecks() override { log_.push_back("toolbar.UpdateFlipChecks"); }
    void SyncViewZoom() override { }

private:
    CallLog& log_;
};

// The capture-and-save panel only as the holder of the capture settings.
class HeldCaptureSettings final : public ICaptureSaveDlg
{
public:
    HWND GetHandle() const override { return 0; }
    void UpdateCameraState() override { }
    void Capture() override { }
    BOOL IsListWorkerRunning() const override { return 0; }
    void QueueCapturedFile(const QString&) override { }
    void StopListWorker() override { }
    void SetFrameCounter(int) override { }
    void ShowCountText(BOOL) override { }
    void SetCountText(const QString&) override { }
    void EnableCaptureButton(BOOL) override { }
    void SetVideoIdle(BOOL) override { }
    void DisableRunControls() override { }
    void SetPlayCaption(const QString&) override { }
    // Hands out the configuration the test set and always reports success. Save reads it through
    // here while this object is bound as the capture panel.
    bool GetCaptureConfig(CaptureConfig& out) const override
    {
        out = config;
        return true;
    }
    CaptureConfig config;
};

class ParamGroupDlgTest : public CameraPanelsTest
{
protected:
    // The panel is destroyed before the bindings are cleared and before the base teardown. That
    // way it never outlives the services it was built with.
    void TearDown() override
    {
        panel.reset();
        services.BindCaptureSave(nullptr);
        services.BindLiveToolBar(nullptr);
        CameraPanelsTest::TearDown();
    }
    // Starts the simulated camera for the key, playing unless told otherwise. It then binds this
    // test's page and toolbar, builds the panel, and calls the fixture's Clear once the panel
    // exists.
    void Make(const std::string& key = "colour", bool play = true)
    {
        UseCamera(key, play);
        services.BindCapturePage(&groupsPage);
        services.BindLiveToolBar(&toolBar);
        panel = std::make_unique<CParamGroupDlg>(engine, services, &host);
        Clear();
    }
    // Only sets the edit text of the groups box; nothing is saved or searched until a button
    // handler runs.
    void Type(const std::string& name)
    {
        panel->Groups().setEditText(QString::fromStdString(name));
    }
    void Save(const std::string& name)
    {
        Type(name);
        panel->OnSave();
    }
    // The manager keeps a fixed array of names, and only the first groupCount of them are live.
    std::vector<std::string> Names() const
    {
        const CameraMgrParameter record = ManagerRecord();
        return {record.groupNames.begin(), record.groupNames.begin() + record.groupCount};
    }
    // Reads the combo box entries in order, for comparison with the manager's names.
    std::vector<QString> Listed() const
    {
        std::vector<QString> items;
        for (int i = 0; i < panel->Groups().count(); ++i)
            items.push_back(panel->Groups().itemText(i));
        return items;
    }
    // Clears the AE state, then writes the exposure time with the value given in microseconds.
    static void SetExposure(unsigned microseconds)
    {
        VlxCameraSetAeState(0);
        VlxCameraSetExposureTimeMS(microseconds, 1);
    }

    CImageManager engine;
    // The page and toolbar share the fixture's log, so their calls land in one ordered list.
    GroupsPage groupsPage {log};
    GroupsToolBar toolBar {log};
    std::unique_ptr<CParamGroupDlg> panel;
};

TEST_F(ParamGroupDlgTest, ANameDifferingOnlyInCaseIsANewGroup)
{
    Make();
    Save("Day");
    Save("day");
    Save("day"); // the same name again saves over its own group
    // Names compare exactly, so "Day" and "day" are two groups. The third save found "day" and
    // overwrote it, giving two groups and three success messages.
    EXPECT_EQ(Names(), (std::vector<std::string> {"Day", "day"}));
    EXPECT_EQ(Listed(), (std::vector<QString> {"Day", "day"}));
    EXPECT_EQ(panel->Groups().currentText(), "day");
    EXPECT_EQ(boxes, std::vector<QString>(3, LoadString(IDS_GROUP_SAVED)));
}

// Typed with the keyboard, and the focus then leaving the field for a button: the name stays
// exactly as typed, even when a listed name differs from it only in letter case.
TEST_F(ParamGroupDlgTest, ATypedNameStaysAsTypedWhenTheFocusLeaves)
{
    Make();
    Save("Day");
    Activate(&host);
    QLineEdit* field = panel->Groups().lineEdit();
    ASSERT_NE(field, nullptr);
    // Each name is typed key by key into the line edit after selecting all. The focus then moves
    // to Save and events are pumped, which is when a listed name differing only in case could
    // replace the text.
    for (const char* typed : {"day", "dAY"}) {
        field->setFocus();
        field->selectAll();
        for (const char* key = typed; *key != '\0'; ++key) {
            // The key code is the upper-case letter, while the event text carries the letter as
            // typed.
            QKeyEvent press(QEvent::KeyPress, std::toupper(*key), Qt::NoModifier,
                QString(QChar::fromLatin1(*key)));
            QCoreApplication::sendEvent(field, &press);
        }
        panel->Button(CParamGroupDlg::IDC_SAVE).setFocus();
        Pump();
        EXPECT_EQ(panel->Groups().currentText(), QString::fromLatin1(typed));
    }
    // "dAY" was only typed, never saved, so Delete finds no exact match and "Day" stays.
    boxes.clear();
    panel->OnDelete();
    EXPECT_EQ(boxes, std::vector<QString> {LoadString(IDS_GROUP_NOT_FOUND_DELETE)});
    EXPECT_EQ(Names(), std::vector<std::string> {"Day"});
}

TEST_F(ParamGroupDlgTest, TheLimitRefusesANewNameButNotAnExistingOne)
{
    // The colour camera allows 4 groups and model16 allows 20. Each is filled to its limit before
    // the extra names are tried.
    for (const auto& [key, limit] : {std::pair {"colour", 4}, std::pair {"model16", 20}}) {
        Make(key);
        for (int i = 0; i < limit; ++i)
            Save("G" + std::to_string(i));
        ASSERT_EQ(int(Names().size()), limit) << key;
        boxes.clear();
        // A new name at the limit is refused with the full message, and nothing is added.
        Save("one more");
        EXPECT_EQ(boxes, std::vector<QString> {LoadString(IDS_GROUP_FULL)}) << key;
        EXPECT_EQ(int(Names().size()), limit) << key;
        boxes.clear();
        // Saving over an existing name at the limit still succeeds. G0 is rewritten with 31000 us,
        // so reading group 0 back after setting 12000 restores 31000.
        SetExposure(31000);
        Save("G0");
        EXPECT_EQ(boxes, std::vector<QString> {LoadString(IDS_GROUP_SAVED)}) << key;
        SetExposure(12000);
        VlxCameraReadParamterTeam(0);
        EXPECT_EQ(CurrentValues().exposureUs, 31000) << key;
        // The panel is dropped before the next Make, so only one panel exists per camera.
        panel.reset();
        boxes.clear();
    }
}

TEST_F(ParamGroupDlgTest, SaveStoresTheCurrentSettingsThenMakesThemTheCamerasGroup)
{
    Make();
    // Stands in for the capture panel, so Save can copy its folder and frame count into the
    // manager.
    HeldCaptureSettings held;
    held.config.folder = "/data/captures";
    held.config.frameCount = 7;
    services.BindCaptureSave(&held);
    SetExposure(25000);
    Save("A");
    SetExposure(40000);
    // What the list and selection show when the message comes: the refill came first.
    std::vector<QString> shownAtMessage;
    // Each box is also recorded in boxes and answered with OK, as the default sink would.
    ScopedMessageBoxSink watch([&](const QString& text, UINT) {
        shownAtMessage = Listed();
        shownAtMessage.push_back(panel->Groups().currentText());
        boxes.push_back(text);
        return IDOK;
    });
    Save("A");
    EXPECT_EQ(shownAtMessage, (std::vector<QString> {"A", "A"}));
    // The group took the settings of the moment (saved before it was read back) and the
    // camera now runs on that group.
    EXPECT_EQ(CurrentValues().exposureUs, 40000);
    // After saving, the camera's current group is the first one in the manager's record.
    EXPECT_EQ(CurrentValues().groupId, ManagerRecord().groupIds.at(0));
    // Reading group 0 back after a different exposure gives 40000 again, so the second save
    // overwrote group A.
    SetExposure(10000);
    VlxCameraReadParamterTeam(0);
    EXPECT_EQ(CurrentValues().exposureUs, 40000);
    // The capture settings of the capture panel went to the manager.
    EXPECT_EQ(ManagerRecord().captureConfig.folder, "/data/captures");
    EXPECT_EQ(ManagerRecord().captureConfig.frameCount, 7);

    // Without a capture panel the manager's capture settings are left alone.
    services.BindCaptureSave(nullptr);
    // Changing the held folder here must not reach the manager, since the capture panel is no
    // longer bound.
    held.config.folder = "/elsewhere";
    Save("B");
    EXPECT_EQ(ManagerRecord().captureConfig.folder, "/data/captures");
}

TEST_F(ParamGroupDlgTest, LoadBringsTheGroupBackAndRefreshesThePage)
{
    Make();
    SetExposure(22000);
    VlxCameraSetMirror(0, 1);
    Save("Bright");
    SetExposure(60000);
    VlxCameraSetMirror(0, 0);
    Clear();
    boxes.clear();

    // Load matches exactly: "bright" is not found, neither the page nor the toolbar is called, and
    // the exposure stays at 60000.
    Type("bright");
    panel->OnLoad();
    EXPECT_EQ(boxes, std::vector<QString> {LoadString(IDS_GROUP_NOT_FOUND_LOAD)});
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(CurrentValues().exposureUs, 60000);

    // The exact name restores exposure and the horizontal flip. It then lays out and reloads the
    // page, expands section 5 and updates the toolbar's flip checks, in that order.
    Type("Bright");
    panel->OnLoad();
    EXPECT_EQ(CurrentValues().exposureUs, 22000);
    EXPECT_EQ(CurrentValues().flipH, 1);
    EXPECT_EQ(log,
        (CallLog {"page.LayoutPanels", "page.ReloadCameraPanels", "page.ExpandSection 5",
            "toolbar.UpdateFlipChecks"}));
}

TEST_F(ParamGroupDlgTest, DeleteRemovesOnlyAnExactNameAndEmptiesTheList)
{
    Make();
    // With no groups, Delete is off and nothing is selected.
    EXPECT_FALSE(panel->Button(CParamGroupDlg::IDC_DELETE).isEnabled());
    EXPECT_EQ(panel->Groups().currentIndex(), -1);
    Save("One");
    EXPECT_TRUE(panel->Button(CParamGroupDlg::IDC_DELETE).isEnabled());
    boxes.clear();
    // Delete is case-exact like Load: "one" is not found and "One" stays.
    Type("one");
    panel->OnDelete();
    EXPECT_EQ(boxes, std::vector<QString> {LoadString(IDS_GROUP_NOT_FOUND_DELETE)});
    EXPECT_EQ(Names().size(), 1u);
    Type("One");
    panel->OnDelete();
    // Removing the last group empties the manager and the list, clears the selection, and disables
    // Delete again.
    EXPECT_TRUE(Names().empty());
    EXPECT_TRUE(Listed().empty());
    EXPECT_EQ(panel->Groups().currentIndex(), -1);
    EXPECT_FALSE(panel->Button(CParamGroupDlg::IDC_DELETE).isEnabled());
}

TEST_F(ParamGroupDlgTest, AnEmptyNameOrAStoppedCameraChangesNothing)
{
    Make();
    // Each handler is called through a member pointer with an empty name, and each must report
    // only the empty-name message.
    for (auto action :
        {&CParamGroupDlg::OnSave, &CParamGroupDlg::OnLoad, &CParamGroupDlg::OnDelete}) {
        boxes.clear();
        Type("");
        (panel.get()->*action)();
        EXPECT_EQ(boxes, std::vector<QString> {LoadString(IDS_GROUP_NAME_EMPTY)});
    }
    EXPECT_TRUE(Names().empty());

    // With the camera uninitialised, Save shows no message and stores nothing. All four controls,
    // Delete included, are disabled.
    ASSERT_EQ(VlxCameraUnInit(), 1);
    boxes.clear();
    Save("Late");
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(Names().empty());
    for (int id : {CParamGroupDlg::IDC_SAVE, CParamGroupDlg::IDC_LOAD, CParamGroupDlg::IDC_GROUPS,
             CParamGroupDlg::IDC_DELETE})
        EXPECT_FALSE(panel->Control(id)->isEnabled()) << id;
}

TEST_F(ParamGroupDlgTest, ControlsNeedARunningCamera)
{
    // Neither the "none" key nor a colour camera that is not playing enables Save, Load or the
    // list; only the playing colour camera does. The background control stays hidden in all three
    // cases.
    for (const auto& [key, play, enabled] : {std::tuple {"none", false, false},
             std::tuple {"colour", false, false}, std::tuple {"colour", true, true}}) {
        Make(key, play);
        for (int id :
            {CParamGroupDlg::IDC_SAVE, CParamGroupDlg::IDC_LOAD, CParamGroupDlg::IDC_GROUPS})
            EXPECT_EQ(panel->Control(id)->isEnabled(), enabled) << key << play << id;
        EXPECT_FALSE(panel->Control(CParamGroupDlg::IDC_BACKGROUND)->isVisible());
        panel.reset();
    }
}

// The page's reload after the camera stopped: the groups stay listed, but no button acts on
// them, Delete included.
TEST_F(ParamGroupDlgTest, AStoppedCameraWithGroupsLeavesDeleteDisabled)
{
    Make();
    Save("First");
    ASSERT_EQ(Names(), std::vector<std::string> {"First"});
    ASSERT_TRUE(panel->Control(CParamGroupDlg::IDC_DELETE)->isEnabled());
    ASSERT_EQ(VlxCameraUnInit(), 1);
    // The page's two calls, in its order: the state is read again first, then the list is
    // refilled.
    panel->UpdateControls();
    panel->RefillGroups();
    EXPECT_EQ(Listed(), std::vector<QString> {QStringLiteral("First")});
    EXPECT_FALSE(panel->Control(CParamGroupDlg::IDC_DELETE)->isEnabled());
}

TEST_F(ParamGroupDlgTest, ARefusedAddIsReportedAndNoGroupIsOverwritten)
{
    // This model's camera keeps two groups although the program allows four.
    Make("model3");
    // Each saved group gets its own exposure, so the read-back below can tell them apart.
    SetExposure(11000);
    Save("First");
    SetExposure(12000);
    Save("Second");
    ASSERT_EQ(int(Names().size()), 2);
    SetExposure(33000);
    boxes.clear();
    // The camera refuses the third add even though the program allows four. The refusal message is
    // shown and neither existing group is taken over.
    Save("Third");
    EXPECT_EQ(boxes, std::vector<QString> {LoadString(IDS_GROUP_ADD_REFUSED)});
    EXPECT_EQ(Names(), (std::vector<std::string> {"First", "Second"}));
    EXPECT_EQ(CurrentValues().exposureUs, 33000); // nothing was read back either
    // Reading each index back still gives its own exposure, so neither group was overwritten.
    for (const auto& [index, exposure] : {std::pair {0, 11000}, std::pair {1, 12000}}) {
        VlxCameraReadParamterTeam(index);
        EXPECT_EQ(CurrentValues().exposureUs, exposure) << index;
    }
}

TEST_F(ParamGroupDlgTest, GroupsSurviveARestartOfTheProgram)
{
    QTemporaryDir folder;
    const std::string file = folder.filePath("camera-groups.ini").toStdString();
    // The simulator is reset with a groups file in a temporary folder and the camera initialised
    // afresh. The second reset below, with the same file, stands for a restart.
    VlxSimReset({"colour", false, true, file});
    ASSERT_EQ(VlxCameraInit(0, &sink, 0, 1), 1);
    panel = std::make_unique<CParamGroupDlg>(engine, services, &host);
    SetExposure(27000);
    // The name carries UTF-8 bytes for e with acute, so the file round trip is checked on
    // non-ASCII text. It must list as the same Qt string.
    Save("Kept \xC3\xA9");
    panel.reset();

    VlxSimReset({"colour", false, true, file});
    ASSERT_EQ(VlxCameraInit(0, &sink, 0, 1), 1);
    panel = std::make_unique<CParamGroupDlg>(engine, services, &host);
    EXPECT_EQ(Listed(), (std::vector<QString> {QStringLiteral("Kept \u00E9")}));
    Type("Kept \xC3\xA9");
    panel->OnLoad();
    EXPECT_EQ(CurrentValues().exposureUs, 27000);
}

// A damaged groups file is told once, after the panel is built; saving keeps it aside, and a
// save that cannot be written says so on screen in place of the success message.
TEST_F(ParamGroupDlgTest, ADamagedGroupsFileIsToldOnceAndAFailedSaveSaysSo)
{
    QTemporaryDir folder;
    const std::string file = folder.filePath("camera-groups.ini").toStdString();
    // Twelve bytes, embedded zeros included, that the manager cannot read as groups. The explicit
    // length keeps the zeros in the string.
    const std::string garbage("\x7f"
                              "ELF\x02\x01\x01\0\0\0\0",
        12);
    std::ofstream(file, std::ios::binary) << garbage;
    VlxSimReset({"colour", false, true, file});
    ASSERT_EQ(VlxCameraInit(0, &sink, 0, 1), 1);
    panel = std::make_unique<CParamGroupDlg>(engine, services, &host);
    // The unreadable message is posted rather than shown during construction. Sending posted
    // events delivers it once, with the file's path.
    EXPECT_TRUE(boxes.empty()) << "nothing is shown while the panel is being built";
    QCoreApplication::sendPostedEvents();
    const QString unreadable
        = LoadString(IDS_GROUPS_FILE_UNREADABLE).arg(folder.filePath("camera-groups.ini"));
    EXPECT_EQ(boxes, std::vector<QString> {unreadable});
    // A second refresh and event delivery must not repeat it.
    panel->UpdateControls();
    panel->RefillGroups();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(boxes.size(), 1u) << "told once";

    boxes.clear();
    Save("Day");
    EXPECT_EQ(boxes, std::vector<QString> {LoadString(IDS_GROUP_SAVED)});
    // Saving over the damaged file first keeps its old bytes, unchanged, in a .bak file beside it.
    std::ifstream kept(file + ".bak", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), garbage);

    // A disk that takes nothing more: the group lives on in the camera only, and the
    // message says so instead of the success.
    boxes.clear();
    {
        // A file size limit of zero makes writing the groups file fail inside this block, while
        // the camera still takes the group.
        const test_support::ScopedFileSizeLimit full(0);
        ASSERT_TRUE(full.Active());
        Save("Night");
    }
    // The failure comes as a posted message naming the file, in place of the saved message, and
    // the manager lists both groups.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(boxes,
        std::vector<QString> {
            LoadString(IDS_GROUPS_NOT_SAVED).arg(folder.filePath("camera-groups.ini"))});
    EXPECT_EQ(Names(), (std::vector<std::string> {"Day", "Night"}));
}

// A background bar: its colours as last set.
class ColourBar final : public IBackPanelDlg
{
public:
    // Records each colour the panel sets, so the test can read the last values.
    void SetBackColor(int red, int green, int blue) override { back = QColor(red, green, blue); }
    void SetHighlightColor(int red, int green, int blue) override
    {
        highlight = QColor(red, green, blue);
    }
    void SetLowerColor(int red, int green, int blue) override { lower = QColor(red, green, blue); }
    QColor back, highlight, lower;
};

TEST_F(ParamGroupDlgTest, BlackGroundAlternatesBlackAndGrey)
{
    Make();
    ColourBar side, row;
    services.BindSideBar(&side);
    services.BindRowBar(&row);
    // Returns the new state. After the first press it is 1: black backs, with a 149 grey highlight
    // and 189 lower on the side bar. After the second it is 0, with the 189 grey backs restored.
    EXPECT_EQ(panel->ToggleBlackBackground(), 1); // the first press turns everything black
    EXPECT_EQ(side.back, QColor(0, 0, 0));
    EXPECT_EQ(side.highlight, QColor(149, 149, 149));
    EXPECT_EQ(side.lower, QColor(189, 189, 189));
    EXPECT_EQ(row.back, QColor(0, 0, 0));
    EXPECT_EQ(panel->ToggleBlackBackground(), 0);
    EXPECT_EQ(side.back, QColor(189, 189, 189));
    EXPECT_EQ(row.back, QColor(189, 189, 189));
    // Unbound before the local bars go out of scope, so the services hold no pointer to them.
    services.BindSideBar(nullptr);
    services.BindRowBar(nullptr);
}

TEST_F(ParamGroupDlgTest, TheCapturePageHostsThePanelsAndALoadOpensTheTemperature)
{
    // The mono camera is running. The capture page binds itself as the page, so the test's own
    // page is unbound first.
    UseCamera("mono", true);
    services.BindCapturePage(nullptr); // the page binds itself
    services.BindLiveToolBar(&toolBar);
    auto capturePage = std::make_unique<CCapturePageDlg>(engine, services, &host);
    // The panels carry no meta-object of their own: found by template id, then checked.
    auto* groups = dynamic_cast<CParamGroupDlg*>(
        capturePage->Section(CCapturePageDlg::kParameterSection)
            ->findChild<QWidget*>(QString::number(CParamGroupDlg::IDD)));
    // The cooling panel lives in section 5 and is found the same way, by its IDD.
    auto* cooling = dynamic_cast<CCoolingDlg*>(
        capturePage->Section(5)->findChild<QWidget*>(QString::number(CCoolingDlg::IDD)));
    ASSERT_NE(groups, nullptr);
    ASSERT_NE(cooling, nullptr);
    // The services hand out the very panels the page built.
    EXPECT_EQ(&services.ParamGroupPanel(), static_cast<IParamGroupDlg*>(groups));
    EXPECT_EQ(&services.CoolingPanel(), static_cast<ICoolingDlg*>(cooling));
    EXPECT_FALSE(capturePage->Section(5)->IsExpanded());

    // The group is saved at -18 degrees, then the camera moves to 5 degrees. Loading expands the
    // collapsed section 5.
    VlxCameraSetTemperature(-18.0f);
    groups->Groups().setEditText(QStringLiteral("Cold"));
    groups->OnSave();
    VlxCameraSetTemperature(5.0f);
    groups->OnLoad();
    EXPECT_TRUE(capturePage->Section(5)->IsExpanded());
    // The reload reached the cooling panel; the target is the camera's, not the group's.
    EXPECT_EQ(cooling->Slider().GetPos(), 5);
    capturePage->ExpandSection(-1); // outside the sections: nothing
    // kSectionCount is one past the last section, so it is ignored as well.
    capturePage->ExpandSection(CCapturePageDlg::kSectionCount);

    // The main panel's wizard button makes the white-balance wizard.
    capturePage->CameraPanel()->OnWhiteBalanceWizard();
    EXPECT_NE(
        dynamic_cast<CWhiteBalanceWizardDlg*>(capturePage->CameraPanel()->GetWhiteBalanceWizard()),
        nullptr);
    // The page is destroyed inside the test, before the fixture's teardown.
    capturePage.reset();
}

TEST_F(ParamGroupDlgTest, Screenshot)
{
    // Two groups are saved so the list has content before the panel is shown and grabbed.
    Make();
    Save("Daylight");
    Save("Fluorescence");
    panel->show();
    Pump();
    // The screenshot, stored under camera and parameter_groups, must not be blank.
    EXPECT_TRUE(HasContent(::Screenshot(panel.get(), "camera", "parameter_groups")));
}

} // namespace
