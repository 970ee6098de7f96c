// Scenarios of the live picture's tools and the camera panels beside it: the live tool bar
// (zoom, crop and restore, flips, full screen and its exit bar), the area selection over the
// live picture, exposure with its lock, its two readouts and long exposure's Update, white
// balance, the fluorescence dye, the histogram's area levels, parameter groups (and their
// file) and the continuous-shooting frame count, each checked on screen, in the camera
// manager's records or files or in what the panels show.
#include "CameraSteps.h"
#include "LiveSteps.h"
#include "PictureSteps.h"
#include "Scenario.h"

#include "camera/CameraPanelDlg.h"
#include "camera/CaptureSaveDlg.h"
#include "camera/ColorAdjustDlg.h"
#include "camera/ContinuousShotDlg.h"
#include "camera/CoolingDlg.h"
#include "camera/DyeDlg.h"
#include "camera/ExitBarDlg.h"
#include "camera/ExposureDlg.h"
#include "camera/FrameRateDlg.h"
#include "camera/HistogramDlg.h"
#include "camera/LiveToolBarDlg.h"
#include "camera/ManagerReads.h"
#include "camera/ParamGroupDlg.h"
#include "controls/SkinBitmap.h"
#include "controls/SkinButton.h"
#include "controls/SkinComboBox.h"
#include "controls/SkinNumberEdit.h"
#include "controls/SkinSlider.h"
#include "controls/SpinRepeatButton.h"
#include "controls/TimeSpanEdit.h"
#include "platform/cameramgr/CameraManager.h"
#include "platform/cameramgr/VlxCamera.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ResourceFiles.h"
#include "resources/ResourceIds.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSettings>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace {

using scenario::Input;
using scenario::ScreenPixels;
using scenario::Step;

using camera::ReadCurrent;
using camera::ReadRecord;
using namespace scenario::steps;

// The size of the picture the camera delivers, taken from the rectangle VlxCameraGetShowRect
// fills: width is right less left and height is bottom less top, so a rectangle from (0, 0) to
// (1920, 1080) gives 1920 x 1080. Crop shrinks it and Restore brings it back, which is how the
// crop scenarios see whether the camera took the dragged area.
QSize ShownSensorSize()
{
    RECT shown {};
    VlxCameraGetShowRect(&shown);
    return QSize(shown.right - shown.left, shown.bottom - shown.top);
}

// Formats a size for failure messages, e.g. "1920 x 1080".
QString SizeText(const QSize& size)
{
    return QStringLiteral("%1 x %2").arg(size.width()).arg(size.height());
}

// The colour camera playing on the Capture tab, as the program starts; each scenario
// leaves it so.
class LiveToolScenario : public scenario::ColourCameraSuite
{ };

// The monochrome fluorescence camera playing: long exposure, area levels, the dye.
class MonoScenario : public LiveToolScenario
{
public:
    // Hides the base suite's start with one of its own, so every test of this suite runs against a
    // program started with the cameras option "mono".
    static void SetUpTestSuite() { StartProgram({.cameras = "mono"}); }
};

// Finds Exposure Control's control `id`; Input::Find gives null, with the test already failed,
// when the path matches no widget or more than one.
QWidget* ExposureControl(int id)
{
    return Input::Find(Input::Path(CExposureDlg::IDD, id));
}

// The same lookup in Main Control's panel.
QWidget* MainControl(int id)
{
    return Input::Find(Input::Path(CCameraPanelDlg::IDD, id));
}

// Whether a user can work Exposure Control's control `id`; for the time entry, its fields.
bool ExposureEnabled(int id)
{
    // A missing control reads as not enabled. The time entry is a composite, so its first field
    // stands for whether a user can type into it.
    const QWidget* control = ExposureControl(id);
    if (const auto* entry = dynamic_cast<const CTimeSpanEditUs*>(control))
        control = entry->FieldEdit(0);
    return control != nullptr && control->isEnabled();
}

// Builds the readout for failure messages, e.g. "1025 on, 1026 off", one part per id in the order
// given.
QString EnabledText(const std::vector<int>& ids)
{
    QStringList parts;
    for (int id : ids)
        parts << QStringLiteral("%1 %2").arg(id).arg(ExposureEnabled(id) ? "on" : "off");
    return parts.join(", ");
}

// Ticking Auto Exposure in Main Control must switch Exposure Control at once: its Auto choice
// ticked, the manual controls disabled and the automatic ones enabled. The target then moves the
// picture's brightness, the lock freezes the exposure, and unticking returns both panels to
// manual.
TEST_F(LiveToolScenario, AutoExposureInMainControlAndItsLockRuleExposureControlAtOnce)
{
    const QString mainSection = LoadString(IDS_SECTION_MAIN_CONTROL);
    // static_cast because ExposureControl and MainControl return plain widgets; a missing control
    // stays null and the assertion below stops the test before any use.
    auto* autoBox = static_cast<CSkinButton*>(MainControl(CCameraPanelDlg::IDC_AUTO_EXPOSURE));
    auto* lock = static_cast<CSkinButton*>(ExposureControl(CExposureDlg::IDC_LOCK));
    auto* target = static_cast<CSkinSlider*>(ExposureControl(CExposureDlg::IDC_TARGET));
    ASSERT_TRUE(autoBox != nullptr && lock != nullptr && target != nullptr);
    // What automatic exposure takes over (the gain too on this camera), and what only it
    // uses.
    const std::vector<int> manualOnly {
        CExposureDlg::IDC_EXPOSURE, CExposureDlg::IDC_TIME, CExposureDlg::IDC_GAIN};
    const std::vector<int> automaticOnly {CExposureDlg::IDC_TARGET, CExposureDlg::IDC_LOCK};
    // Lists both groups' enabled states for failure messages.
    const auto all = [&] { return EnabledText(manualOnly) + "; " + EnabledText(automaticOnly); };
    // True when every id in `ids` is enabled exactly as `on` says; an empty list would pass.
    const auto enabled = [](const std::vector<int>& ids, bool on) {
        return std::all_of(
            ids.begin(), ids.end(), [on](int id) { return ExposureEnabled(id) == on; });
    };

    Step(QStringLiteral("choose Manual Exposure, then tick Auto Exposure in Main Control"));
    // true picks Manual Exposure, so the click below is what turns automatic exposure on; it
    // starts from manual so the change is caused by Main Control alone.
    ASSERT_TRUE(ChooseExposure(true));
    ASSERT_TRUE(OpenSection(mainSection));
    ASSERT_TRUE(Input::Click(autoBox));
    // The camera manager's current settings show whether the click reached the camera, not only
    // whether the box looks ticked.
    ASSERT_TRUE(scenario::WaitUntil([] { return ReadCurrent().autoExposure != 0; },
        QStringLiteral("auto exposure to come on")));
    // The other panel's Auto choice must follow a change made in Main Control.
    EXPECT_EQ(static_cast<CSkinButton*>(ExposureControl(CExposureDlg::IDC_AUTO))->GetCheck(), 1);
    EXPECT_TRUE(enabled(manualOnly, false) && enabled(automaticOnly, true))
        << "Exposure Control under automatic exposure: " << all().toStdString();
    // Main Control's own exposure slider goes disabled while automatic exposure rules.
    EXPECT_FALSE(MainControl(CCameraPanelDlg::IDC_EXPOSURE_SLIDER)->isEnabled());

    Step(QStringLiteral("drag the auto-exposure target to the right"));
    ASSERT_TRUE(OpenSection(LoadString(IDS_SECTION_EXPOSURE_CONTROL)));
    // Remembers where the target's thumb stands, in pixels, so the later drag back lands on the
    // same position.
    const int targetAt = target->PosToPixel(target->GetPos());
    const double before = LiveBrightness();
    const auto brightness = [] { return QStringLiteral("brightness %1").arg(LiveBrightness()); };
    // Drags to nine tenths of the slider's width, e.g. x 180 on a 200-pixel slider, well right of
    // a middle start.
    ASSERT_TRUE(DragSlider(target, target->width() * 9 / 10));
    // Twenty grey levels brighter is a change the eye sees at once, far beyond frame noise.
    EXPECT_TRUE(scenario::WaitUntil([&] { return LiveBrightness() > before + 20.0; },
        QStringLiteral("the live picture to brighten towards the new target"), brightness));

    Step(QStringLiteral("tick the lock and drag the target back"));
    ASSERT_TRUE(Input::Click(lock));
    ASSERT_TRUE(scenario::WaitUntil(
        [] { return ReadRecord().aeLock != 0; }, QStringLiteral("the exposure to be locked")));
    // Read once the lock is recorded; from here on, moving the target must not change it.
    const std::int32_t locked = ReadCurrent().exposureUs;
    ASSERT_TRUE(DragSlider(target, targetAt));
    // Ten rounds give the camera several frames in which automatic exposure could have reacted to
    // the new target.
    for (int frame = 0; frame < 10; ++frame)
        scenario::Round();
    EXPECT_EQ(ReadCurrent().exposureUs, locked) << "the locked exposure moved";

    Step(QStringLiteral("untick the lock, then untick Auto Exposure in Main Control"));
    ASSERT_TRUE(Input::Click(lock));
    // The lock must be off before automatic exposure is switched off, so the next steps check Main
    // Control's box and not the lock.
    ASSERT_TRUE(scenario::WaitUntil(
        [] { return ReadRecord().aeLock == 0; }, QStringLiteral("the lock to come off")));
    ASSERT_TRUE(OpenSection(mainSection));
    ASSERT_TRUE(Input::Click(autoBox));
    ASSERT_TRUE(scenario::WaitUntil(
        [] { return ReadCurrent().autoExposure == 0; }, QStringLiteral("auto exposure to go off")));
    // Unticking in Main Control must tick Manual in Exposure Control, the mirror of the first
    // step.
    EXPECT_EQ(static_cast<CSkinButton*>(ExposureControl(CExposureDlg::IDC_MANUAL))->GetCheck(), 1);
    EXPECT_TRUE(enabled(manualOnly, true) && enabled(automaticOnly, false))
        << "Exposure Control under manual exposure: " << all().toStdString();
    EXPECT_TRUE(MainControl(CCameraPanelDlg::IDC_EXPOSURE_SLIDER)->isEnabled());

    Step(QStringLiteral("back to Auto Exposure"));
    // false picks Auto Exposure again, so the program is left as it started for the next scenario.
    EXPECT_TRUE(ChooseExposure(false));
    EXPECT_TRUE(CloseSection(LoadString(IDS_SECTION_EXPOSURE_CONTROL)));
}

// Crop hands the dragged part of the live picture to the camera as its delivered area; Escape must
// leave the camera whole, Enter must shrink it to about the dragged share, and Restore must bring
// the whole sensor back.
TEST_F(LiveToolScenario, CropLimitsTheCameraToTheDraggedAreaAndRestoreBringsItBack)
{
    auto* crop = Input::Find<CSkinButton>(LiveToolBar(CLiveToolBarDlg::IDC_CROP));
    auto* restore = Input::Find<CSkinButton>(LiveToolBar(CLiveToolBarDlg::IDC_RESTORE));
    ASSERT_TRUE(crop != nullptr && restore != nullptr);
    // The uncropped size, taken before any crop, for comparing both Escape and Restore against.
    const QSize whole = ShownSensorSize();
    const auto shown = [] { return SizeText(ShownSensorSize()); };

    Step(QStringLiteral("press Crop, drag over the middle of the live picture, press Escape"));
    // Escape ends the selection without cropping, so the camera must still deliver its whole
    // picture.
    ASSERT_TRUE(SelectLiveArea(crop, MiddleOfLivePicture(50), AreaEnd::Escape));
    EXPECT_EQ(ShownSensorSize(), whole) << "Escape cropped the camera";

    Step(QStringLiteral("press Crop again, drag over the middle of the picture, press Enter"));
    ASSERT_TRUE(SelectLiveArea(crop, MiddleOfLivePicture(50), AreaEnd::Enter));
    // A 50% drag should give about half each way: strictly between two fifths and three fifths
    // with integer division, e.g. 768 < width < 1152 for a 1920-pixel sensor, leaving room for the
    // drawing's scale and the tracker's rounding.
    const auto aboutHalf
        = [](int part, int all) { return part > all * 2 / 5 && part < all * 3 / 5; };
    ASSERT_TRUE(scenario::WaitUntil(
        [&] {
            const QSize now = ShownSensorSize();
            return aboutHalf(now.width(), whole.width()) && aboutHalf(now.height(), whole.height());
        },
        QStringLiteral("the camera to deliver about half of %1 each way").arg(SizeText(whole)),
        shown));

    Step(QStringLiteral("press Restore"));
    // Restore needs no selection; the camera must return to exactly the size it had before.
    ASSERT_TRUE(Input::Click(restore));
    EXPECT_TRUE(scenario::WaitUntil([&] { return ShownSensorSize() == whole; },
        QStringLiteral("the camera to deliver its whole picture again"), shown));
}

// The Continuous Shooting dialog must refuse OK with its frame field emptied, stay open, put the
// stored count back into the field, and leave the recorded count as it was.
TEST_F(LiveToolScenario, ContinuousShootingRefusesAnEmptiedFrameCount)
{
    const QString section = LoadString(IDS_SECTION_FILE_SAVE);
    const auto control
        = [](int id) { return Input::Find<CSkinButton>(Input::Path(CCaptureSaveDlg::IDD, id)); };
    CSkinButton* continuous = control(CCaptureSaveDlg::IDC_CONTINUOUS);
    CSkinButton* config = control(CCaptureSaveDlg::IDC_CONTINUOUS_CONFIG);
    ASSERT_TRUE(continuous != nullptr && config != nullptr);
    ASSERT_TRUE(OpenSection(section));
    // A click toggles the box, so it is clicked only when not yet ticked; the scenario needs it
    // ticked before pressing Config.
    if (continuous->GetCheck() == 0) {
        ASSERT_TRUE(Input::Click(continuous));
    }
    // The count the camera manager holds before the dialog opens; every check below compares
    // against it.
    const int stored = ReadRecord().captureConfig.frameCount;
    const QString storedText = QString::number(stored);
    // Looked up again each time it is called, since the dialog's field exists only while the
    // dialog is open.
    const auto frames = [] {
        return Input::Find(Input::Path(CContinuousShotDlg::IDD, CContinuousShotDlg::IDC_FRAMES));
    };

    Step(QStringLiteral("press Config, empty the frame field and press OK"));
    // The answer is registered before the click that opens the dialog, so it runs as soon as a
    // dialog titled "Continuous Shooting" shows.
    TheProgram().Answers().Expect(QStringLiteral("Continuous Shooting"), [&](QWidget& dialog) {
        QWidget* field = frames();
        QWidget* ok = Input::Find(Input::Path(CContinuousShotDlg::IDD, IDOK));
        // Click puts the focus in the field, Ctrl+A selects its whole text and Backspace deletes
        // it, as a user empties a field; any failed step ends the answer with false.
        if (!Input::Click(field) || !Input::Key(Qt::Key_A, Qt::ControlModifier)
            || !Input::Key(Qt::Key_Backspace) || !Input::Click(ok))
            return false;
        // The dialog must still be open after OK with an empty field.
        EXPECT_TRUE(dialog.isVisible()) << "OK took the emptied frame field";
        EXPECT_EQ(scenario::ShownText(field).toStdString(), storedText.toStdString())
            << "the field did not get its count back";
        // If OK did close the dialog (already reported above) there is nothing left to close;
        // otherwise Escape closes it without taking anything.
        return !dialog.isVisible() || Input::Key(Qt::Key_Escape);
    });
    ASSERT_TRUE(Input::Click(config));
    // Blocks until the registered answer has run, so the record read below reflects the finished
    // dialog.
    ASSERT_TRUE(TheProgram().Answers().WaitAnswered());
    EXPECT_EQ(ReadRecord().captureConfig.frameCount, stored);

    Step(QStringLiteral("press Config again: the stored count shows"));
    // A second opening must show the stored count, proving the refused entry left nothing behind.
    TheProgram().Answers().Expect(QStringLiteral("Continuous Shooting"), [&](QWidget&) {
        EXPECT_EQ(scenario::ShownText(frames()).toStdString(), storedText.toStdString());
        return Input::Key(Qt::Key_Escape);
    });
    ASSERT_TRUE(Input::Click(config));
    ASSERT_TRUE(TheProgram().Answers().WaitAnswered());

    Step(QStringLiteral("untick Continuous Shooting"));
    // Click toggles the box back off.
    EXPECT_TRUE(Input::Click(continuous));
    EXPECT_TRUE(CloseSection(section));
}

QStringList GroupNames()
{
    // The group names in the camera manager's record, in its order. Both groupCount and the stored
    // names bound the loop, so a count larger than the names held lists only the names there are.
    QStringList names;
    const CameraMgrParameter record = ReadRecord();
    for (int i = 0; i < record.groupCount && i < int(record.groupNames.size()); ++i)
        names << QString::fromStdString(record.groupNames[std::size_t(i)]);
    return names;
}

// Group names are told apart by their exact case: "Day" and "day" are two groups each keeping its
// own gain, loading either brings its gain back to the camera and the slider, and deleting "dAY"
// finds nothing and changes nothing.
TEST_F(LiveToolScenario, ParameterGroupsKeepTheCamerasSettingsUnderTheirExactNames)
{
    const QString section = LoadString(IDS_SECTION_PARAMETER);
    auto* groups
        = Input::Find<CSkinComboBox>(Input::Path(CParamGroupDlg::IDD, CParamGroupDlg::IDC_GROUPS));
    const auto button = [](int id) { return Input::Find(Input::Path(CParamGroupDlg::IDD, id)); };
    auto* gain = Input::Find<CSkinSlider>(Input::Path(CExposureDlg::IDD, CExposureDlg::IDC_GAIN));
    ASSERT_TRUE(groups != nullptr && gain != nullptr);
    const auto names = [] { return GroupNames().join(QStringLiteral(", ")); };
    const auto cameraGain = [] { return QStringLiteral("gain %1").arg(ReadCurrent().analogGain); };
    // Types `name` into the list's field and presses `id`, which answers with `message`.
    const auto act = [&](const QString& name, int id, std::uint32_t message) {
        if (!OpenSection(section) || !TypeIntoWindow(groups->lineEdit(), name))
            return false;
        TheProgram().Answers().ExpectMessageBox(LoadString(message), QMessageBox::Ok);
        return Input::Click(button(id)) && TheProgram().Answers().WaitAnswered();
    };
    // Drags the gain slider to pixel `x` and waits until the camera's gain differs from what it
    // was before; a drag that lands on the same gain times out.
    const auto setGain = [&](int x) {
        const std::int32_t before = ReadCurrent().analogGain;
        return OpenSection(LoadString(IDS_SECTION_EXPOSURE_CONTROL)) && DragSlider(gain, x)
            && scenario::WaitUntil([&] { return ReadCurrent().analogGain != before; },
                QStringLiteral("the camera's gain to change"), cameraGain);
    };
    // Types `name`, presses Load and waits for the camera to take the group's gain.
    const auto load = [&](const QString& name, std::int32_t saved) {
        return OpenSection(section) && TypeIntoWindow(groups->lineEdit(), name)
            && Input::Click(button(CParamGroupDlg::IDC_LOAD))
            && scenario::WaitUntil([&] { return ReadCurrent().analogGain == saved; },
                QStringLiteral("the gain saved with \"%1\"").arg(name), cameraGain);
    };
    // The scenario counts on starting with no groups; a group left over from elsewhere fails here
    // and lists the names found.
    ASSERT_TRUE(GroupNames().isEmpty()) << names().toStdString();

    Step(QStringLiteral("manual exposure with a high gain, saved as \"Day\""));
    ASSERT_TRUE(ChooseExposure(true));
    // Three quarters of the slider's width gives a high gain, e.g. x 150 on a 200-pixel slider.
    ASSERT_TRUE(setGain(gain->width() * 3 / 4));
    const std::int32_t dayGain = ReadCurrent().analogGain;
    ASSERT_TRUE(act(QStringLiteral("Day"), CParamGroupDlg::IDC_SAVE, IDS_GROUP_SAVED));
    EXPECT_EQ(names().toStdString(), "Day");

    Step(QStringLiteral("a low gain, saved as \"day\": a group of its own"));
    // The slider's left end, the lowest gain, so the two groups hold clearly different gains.
    ASSERT_TRUE(setGain(0));
    const std::int32_t nightGain = ReadCurrent().analogGain;
    ASSERT_TRUE(act(QStringLiteral("day"), CParamGroupDlg::IDC_SAVE, IDS_GROUP_SAVED));
    EXPECT_EQ(names().toStdString(), "Day, day");

    Step(QStringLiteral("load \"Day\": its gain comes back"));
    ASSERT_TRUE(load(QStringLiteral("Day"), dayGain));
    // The slider's position is compared with the camera's gain directly, so both are counted in
    // the same units.
    EXPECT_EQ(gain->GetPos(), dayGain) << "the gain slider does not show the loaded gain";

    Step(QStringLiteral("delete \"dAY\", which does not exist"));
    // "dAY" matches neither group when case counts, so the not-found message must show and both
    // groups stay.
    ASSERT_TRUE(act(QStringLiteral("dAY"), CParamGroupDlg::IDC_DELETE, IDS_GROUP_NOT_FOUND_DELETE));
    EXPECT_EQ(names().toStdString(), "Day, day");

    Step(QStringLiteral("load \"day\", then delete both groups"));
    EXPECT_TRUE(load(QStringLiteral("day"), nightGain));
    // Deletes each remaining group by typing its exact name; no message box is expected here, and
    // the wait below checks only that the list ends empty.
    for (const QString& name : {QStringLiteral("day"), QStringLiteral("Day")}) {
        ASSERT_TRUE(OpenSection(section) && TypeIntoWindow(groups->lineEdit(), name));
        ASSERT_TRUE(Input::Click(button(CParamGroupDlg::IDC_DELETE)));
    }
    EXPECT_TRUE(scenario::WaitUntil(
        [] { return GroupNames().isEmpty(); }, QStringLiteral("no groups left"), names));

    Step(QStringLiteral("back to Auto Exposure"));
    EXPECT_TRUE(ChooseExposure(false));
    EXPECT_TRUE(CloseSection(LoadString(IDS_SECTION_EXPOSURE_CONTROL)));
    EXPECT_TRUE(CloseSection(section));
}

// The parameter groups as an outside reader finds them in the camera manager's file
// (~/.config/<maker>/<program>/camera-groups.ini): each group's name with its analog gain,
// in the file's order, e.g. "Day 9, Da 1".
QString GroupsInFile()
{
    // Builds the file's path from the home folder and the application's organisation and program
    // names, then reads it with QSettings as an INI file.
    const std::filesystem::path file = scenario::steps::Home() / ".config"
        / QCoreApplication::organizationName().toStdString()
        / QCoreApplication::applicationName().toStdString() / "camera-groups.ini";
    QSettings settings(QString::fromStdString(file.string()), QSettings::IniFormat);
    QStringList groups;
    // Each top-level group of the file is read as one camera's section holding an array "groups".
    for (const QString& camera : settings.childGroups()) {
        settings.beginGroup(camera);
        const int count = settings.beginReadArray(QStringLiteral("groups"));
        for (int i = 0; i < count; ++i) {
            settings.setArrayIndex(i);
            // Each entry gives its name, decoded from UTF-8 bytes, and its analog gain as text,
            // e.g. "Day 9".
            groups << QStringLiteral("%1 %2").arg(
                QString::fromUtf8(settings.value(QStringLiteral("name")).toByteArray()),
                settings.value(QStringLiteral("analogGain")).toString());
        }
        settings.endArray();
        settings.endGroup();
    }
    return groups.join(QStringLiteral(", "));
}

// A name that is the start of another, "Da" against "Day", must save as a group of its own with
// its own gain in the groups file, and deleting "Da" must leave "Day" untouched.
TEST_F(LiveToolScenario, AGroupNameThatBeginsAnotherNamesAGroupOfItsOwn)
{
    const QString section = LoadString(IDS_SECTION_PARAMETER);
    auto* groups
        = Input::Find<CSkinComboBox>(Input::Path(CParamGroupDlg::IDD, CParamGroupDlg::IDC_GROUPS));
    const auto button = [](int id) { return Input::Find(Input::Path(CParamGroupDlg::IDD, id)); };
    auto* gain = Input::Find<CSkinSlider>(Input::Path(CExposureDlg::IDD, CExposureDlg::IDC_GAIN));
    ASSERT_TRUE(groups != nullptr && gain != nullptr);
    const auto inFile = [] { return QStringLiteral("the file holds: %1").arg(GroupsInFile()); };
    // As in the previous scenario: drag the gain slider to `x` and wait for the camera's gain to
    // change.
    const auto setGain = [&](int x) {
        const std::int32_t before = ReadCurrent().analogGain;
        return OpenSection(LoadString(IDS_SECTION_EXPOSURE_CONTROL)) && DragSlider(gain, x)
            && scenario::WaitUntil([&] { return ReadCurrent().analogGain != before; },
                QStringLiteral("the camera's gain to change"));
    };
    // Clicks the field, selects its text, types `name` and checks that the field holds
    // what was typed (a completion may be offered, never put in its place).
    const auto type = [&](const QString& name) {
        if (!OpenSection(section) || !TypeIntoWindow(groups->lineEdit(), name))
            return false;
        EXPECT_EQ(groups->currentText().toStdString(), name.toStdString())
            << "the field does not hold the name typed";
        return true;
    };
    // Registers the expected message box before pressing `id`, then waits until it has been
    // answered.
    const auto press = [&](int id, std::uint32_t message) {
        TheProgram().Answers().ExpectMessageBox(LoadString(message), QMessageBox::Ok);
        return Input::Click(button(id)) && TheProgram().Answers().WaitAnswered();
    };
    ASSERT_TRUE(GroupNames().isEmpty()) << GroupNames().join(", ").toStdString();

    Step(QStringLiteral("manual exposure with a high gain, saved as \"Day\""));
    ASSERT_TRUE(ChooseExposure(true));
    ASSERT_TRUE(setGain(gain->width() * 3 / 4));
    // Kept as text to compare with what GroupsInFile reads.
    const QString dayGain = QString::number(ReadCurrent().analogGain);
    ASSERT_TRUE(type(QStringLiteral("Day")));
    ASSERT_TRUE(press(CParamGroupDlg::IDC_SAVE, IDS_GROUP_SAVED));
    // The file is written by the camera manager and read here from outside, so the wait covers the
    // time until it is on disk.
    ASSERT_TRUE(
        scenario::WaitUntil([&] { return GroupsInFile() == QStringLiteral("Day ") + dayGain; },
            QStringLiteral("\"Day\" in the groups file"), inFile));

    Step(QStringLiteral("a low gain; click the field, Ctrl+A, type \"Da\", press Save"));
    ASSERT_TRUE(setGain(0));
    const QString daGain = QString::number(ReadCurrent().analogGain);
    // Both groups must hold different gains, or the file could not tell which one a save
    // overwrote.
    ASSERT_NE(daGain, dayGain);
    ASSERT_TRUE(type(QStringLiteral("Da")));
    ASSERT_TRUE(press(CParamGroupDlg::IDC_SAVE, IDS_GROUP_SAVED));
    // The expected file contents in array order, e.g. "Day 9, Da 1".
    const QString both = QStringLiteral("Day %1, Da %2").arg(dayGain, daGain);
    EXPECT_TRUE(scenario::WaitUntil([&] { return GroupsInFile() == both; },
        QStringLiteral("\"Day\" and \"Da\" with their own gains: %1").arg(both), inFile));

    Step(QStringLiteral("type \"Da\" and press Delete: \"Day\" stays"));
    ASSERT_TRUE(type(QStringLiteral("Da")));
    // Delete is pressed with no message box expected; only the file is checked afterwards.
    ASSERT_TRUE(Input::Click(button(CParamGroupDlg::IDC_DELETE)));
    EXPECT_TRUE(
        scenario::WaitUntil([&] { return GroupsInFile() == QStringLiteral("Day ") + dayGain; },
            QStringLiteral("only \"Day\" with its gain %1 left").arg(dayGain), inFile));

    Step(QStringLiteral("delete the groups left, back to Auto Exposure"));
    // GroupNames() is evaluated once before the loop, so the deletions do not change the list
    // being walked.
    for (const QString& name : GroupNames()) {
        ASSERT_TRUE(type(name));
        ASSERT_TRUE(Input::Click(button(CParamGroupDlg::IDC_DELETE)));
    }
    EXPECT_TRUE(scenario::WaitUntil([] { return GroupNames().isEmpty(); },
        QStringLiteral("no groups left"), [] { return GroupNames().join(", "); }));
    EXPECT_TRUE(ChooseExposure(false));
    EXPECT_TRUE(CloseSection(LoadString(IDS_SECTION_EXPOSURE_CONTROL)));
    EXPECT_TRUE(CloseSection(section));
}

// The zoom at which the live picture is drawn, as a factor: its drawn width over the width
// the camera delivers (the whole picture shows when it is fitted).
double ZoomDrawn()
{
    // The drawn width over the width the camera delivers, e.g. 960 for 1920 gives 0.5; 0 when
    // there is no picture or the camera reports no width.
    const QWidget* picture = LivePicture();
    const QSize sensor = ShownSensorSize();
    return picture == nullptr || sensor.width() == 0 ? 0.0
                                                     : double(picture->width()) / sensor.width();
}

// The zoom label must agree with how large the picture is drawn, through Fit, Zoom In, Zoom Out
// and full screen, whether full screen is left by the exit bar's Exit or by Escape.
TEST_F(LiveToolScenario, ZoomLabelFollowsThePictureThroughZoomAndFullScreen)
{
    auto* label = Input::Find<QLabel>(LiveToolBar(CLiveToolBarDlg::IDC_ZOOM_TEXT));
    QWidget* zoomIn = Input::Find(LiveToolBar(CLiveToolBarDlg::IDC_ZOOM_IN));
    QWidget* zoomOut = Input::Find(LiveToolBar(CLiveToolBarDlg::IDC_ZOOM_OUT));
    QWidget* fit = Input::Find(LiveToolBar(CLiveToolBarDlg::IDC_ZOOM_FIT));
    QWidget* fullScreen = Input::Find(LiveToolBar(CLiveToolBarDlg::IDC_FULL_SCREEN));
    QWidget* exitBar = Input::Find(Input::Path(CExitBarDlg::IDD));
    ASSERT_TRUE(label && zoomIn && zoomOut && fit && fullScreen && exitBar);
    const auto both = [&] {
        return QStringLiteral("label %1, drawn at %2%").arg(label->text()).arg(100 * ZoomDrawn());
    };
    // The label and the picture agree to the label's rounding and the drawing's whole pixels.
    const auto labelMatchesFittedPicture
        = [&] { return std::abs(scenario::ShownPercent(label) - ZoomDrawn()) < 0.005; };

    Step(QStringLiteral("press Zoom Fit"));
    ASSERT_TRUE(Input::Click(fit));
    ASSERT_TRUE(scenario::WaitUntil(labelMatchesFittedPicture,
        QStringLiteral("the label to show the fitted picture's zoom"), both));
    // The fitted label text, kept to compare with the label after each return from full screen.
    const QString fitted = label->text();
    const double fittedZoom = scenario::ShownPercent(label);

    Step(QStringLiteral("press Zoom In twice, then Zoom Out"));
    ASSERT_TRUE(Input::Click(zoomIn));
    // Each Zoom In must raise the label strictly; the reached value is kept so that Zoom Out can
    // be checked against it.
    ASSERT_TRUE(scenario::WaitUntil([&] { return scenario::ShownPercent(label) > fittedZoom; },
        QStringLiteral("the label to grow past %1").arg(fitted), both));
    const QString once = label->text();
    const double onceZoom = scenario::ShownPercent(label);
    ASSERT_TRUE(Input::Click(zoomIn));
    ASSERT_TRUE(scenario::WaitUntil([&] { return scenario::ShownPercent(label) > onceZoom; },
        QStringLiteral("the label to grow past %1").arg(once), both));
    ASSERT_TRUE(Input::Click(zoomOut));
    // Zoom Out from the second step must land exactly on the first step's label.
    EXPECT_TRUE(scenario::WaitUntil([&] { return scenario::ShownPercent(label) == onceZoom; },
        QStringLiteral("the label to go back to %1").arg(once), both));

    // First round leaves full screen with the exit bar's Exit, second round with Escape.
    for (const bool byKey : {false, true}) {
        Step(QStringLiteral("press Full Screen, leave it with %1")
                 .arg(byKey ? "Escape" : "the exit bar's Exit"));
        ASSERT_TRUE(Input::Click(fullScreen));
        // The exit bar showing is the sign that full screen has started.
        ASSERT_TRUE(scenario::WaitUntil(
            [&] { return exitBar->isVisible(); }, QStringLiteral("the exit bar to show")));
        if (byKey)
            ASSERT_TRUE(Input::Key(Qt::Key_Escape));
        else
            ASSERT_TRUE(
                Input::Click(Input::Find(Input::Path(CExitBarDlg::IDD, CExitBarDlg::IDC_EXIT))));
        ASSERT_TRUE(scenario::WaitUntil(
            [&] { return !exitBar->isVisible(); }, QStringLiteral("the exit bar to go")));
        EXPECT_TRUE(scenario::WaitUntil(labelMatchesFittedPicture,
            QStringLiteral("the label to show the zoom of the picture fitted again"), both));
        // Leaving full screen must show the fitted label text again, even though the picture was
        // zoomed in before entering.
        EXPECT_EQ(label->text().toStdString(), fitted.toStdString());
        // Zooms in before the next round, so that round also starts from a picture that is not
        // fitted.
        ASSERT_TRUE(Input::Click(zoomIn));
    }
    // Fit again, to leave the picture as it started.
    ASSERT_TRUE(Input::Click(fit));
}

// After a crop the label must show how the cropped picture is drawn, stay true after Fit, and
// after Restore show the fitted zoom from before the crop.
TEST_F(LiveToolScenario, ZoomLabelShowsTheCroppedPicturesZoomThroughCropFitAndRestore)
{
    auto* label = Input::Find<QLabel>(LiveToolBar(CLiveToolBarDlg::IDC_ZOOM_TEXT));
    QWidget* fit = Input::Find(LiveToolBar(CLiveToolBarDlg::IDC_ZOOM_FIT));
    auto* crop = Input::Find<CSkinButton>(LiveToolBar(CLiveToolBarDlg::IDC_CROP));
    auto* restore = Input::Find<CSkinButton>(LiveToolBar(CLiveToolBarDlg::IDC_RESTORE));
    ASSERT_TRUE(label && fit && crop && restore);
    const QSize whole = ShownSensorSize();
    const auto both = [&] {
        return QStringLiteral("label %1, picture %2 wide for %3 camera pixels (%4%)")
            .arg(label->text())
            .arg(LivePicture()->width())
            .arg(ShownSensorSize().width())
            .arg(100 * ZoomDrawn());
    };
    // The label and the picture agree to the label's rounding and the drawing's whole
    // pixels (its size is taken down to a multiple of 4).
    const auto labelMatchesPicture = [&] {
        // Allows four camera pixels of the delivered width on top of 0.001: for 1920 that is
        // 4/1920 ≈ 0.0021, about 0.0031 in all.
        const double pixels = 4.0 / std::max(1, ShownSensorSize().width());
        return std::abs(scenario::ShownPercent(label) - ZoomDrawn()) < 0.001 + pixels;
    };

    Step(QStringLiteral("press Zoom Fit"));
    ASSERT_TRUE(Input::Click(fit));
    ASSERT_TRUE(scenario::WaitUntil(
        labelMatchesPicture, QStringLiteral("the label to show the fitted picture's zoom"), both));
    const QString fitted = label->text();

    Step(QStringLiteral("press Crop, drag over the middle of the live picture, press Enter"));
    // A 36% drag leaves well under half the sensor's width for the camera, which the next wait
    // checks.
    ASSERT_TRUE(SelectLiveArea(crop, MiddleOfLivePicture(36), AreaEnd::Enter));
    ASSERT_TRUE(scenario::WaitUntil([&] { return ShownSensorSize().width() < whole.width() / 2; },
        QStringLiteral("the camera to deliver the cropped area"),
        [] { return SizeText(ShownSensorSize()); }));
    EXPECT_TRUE(scenario::WaitUntil(
        labelMatchesPicture, QStringLiteral("the label to show the cropped picture's zoom"), both));

    Step(QStringLiteral("press Zoom Fit"));
    ASSERT_TRUE(Input::Click(fit));
    EXPECT_TRUE(scenario::WaitUntil(labelMatchesPicture,
        QStringLiteral("the label to show the zoom of the cropped picture fitted"), both));

    Step(QStringLiteral("press Restore"));
    ASSERT_TRUE(Input::Click(restore));
    ASSERT_TRUE(scenario::WaitUntil([&] { return ShownSensorSize() == whole; },
        QStringLiteral("the camera to deliver its whole picture again"),
        [] { return SizeText(ShownSensorSize()); }));
    EXPECT_TRUE(scenario::WaitUntil(labelMatchesPicture,
        QStringLiteral("the label to show the restored picture's zoom"), both));
    // Restore must return to exactly the fitted label text from before the crop.
    EXPECT_EQ(label->text().toStdString(), fitted.toStdString());
}

// The exposure Main Control's time text shows ("00:00:005.1": minutes, seconds,
// milliseconds and tenths of a millisecond), in microseconds; -1 for another text.
std::int64_t MainControlExposureUs()
{
    // Hours are not shown: the groups are minutes, seconds, milliseconds and one digit of tenths,
    // e.g. "00:00:005.1" is 0 + 0 + 5000 + 100 = 5100 us.
    const QRegularExpressionMatch match
        = QRegularExpression(QStringLiteral("^(\\d+):(\\d+):(\\d+)\\.(\\d)$"))
              .match(scenario::ShownText(MainControl(CCameraPanelDlg::IDC_EXPOSURE_TIME)));
    // Any text off that pattern, such as an empty readout, gives -1, which never lies within 50 us
    // of a real exposure.
    if (!match.hasMatch())
        return -1;
    return match.captured(1).toLongLong() * 60000000 + match.captured(2).toLongLong() * 1000000
        + match.captured(3).toLongLong() * 1000 + match.captured(4).toLongLong() * 100;
}

// As automatic exposure lowers and then raises the exposure, Exposure Control's time entry and
// Main Control's time text must both keep showing the camera's exposure.
TEST_F(LiveToolScenario, BothExposureReadoutsFollowAutomaticExposure)
{
    auto* target = static_cast<CSkinSlider*>(ExposureControl(CExposureDlg::IDC_TARGET));
    auto* entry = static_cast<CTimeSpanEditUs*>(ExposureControl(CExposureDlg::IDC_TIME));
    ASSERT_TRUE(target != nullptr && entry != nullptr);
    const auto seen = [&] {
        return QStringLiteral("camera %1 us; Main Control \"%2\", Exposure Control %3 us")
            .arg(ReadCurrent().exposureUs)
            .arg(scenario::ShownText(MainControl(CCameraPanelDlg::IDC_EXPOSURE_TIME)))
            .arg(ExposureShownUs(*entry));
    };
    // Both show the camera's exposure: Exposure Control to the microsecond, Main Control
    // to its tenth of a millisecond.
    const auto bothShowTheCamera = [&] {
        const std::int64_t camera = ReadCurrent().exposureUs;
        // Exposure Control must match to the microsecond; Main Control shows tenths of a
        // millisecond, so it may be off by up to 50 us, half of its 100 us step.
        return ExposureShownUs(*entry) == camera
            && std::abs(MainControlExposureUs() - camera) <= 50;
    };

    Step(QStringLiteral("open Main Control and Exposure Control with Auto Exposure"));
    ASSERT_TRUE(OpenSection(LoadString(IDS_SECTION_MAIN_CONTROL)));
    ASSERT_TRUE(ChooseExposure(false));
    // Remembers the target's pixel position, for dragging it back at the end.
    const int targetAt = target->PosToPixel(target->GetPos());

    // Down to the lowest target (the exposure falls below any it had), then up to the
    // highest (it rises again).
    for (const bool up : {false, true}) {
        Step(QStringLiteral("drag the auto-exposure target to its %1 end and let it work")
                 .arg(up ? "right" : "left"));
        const std::int32_t before = ReadCurrent().exposureUs;
        // The slider's left end for the down round, its full width for the up round.
        ASSERT_TRUE(DragSlider(target, up ? target->width() : 0));
        ASSERT_TRUE(scenario::WaitUntil(
            [&] {
                const std::int32_t now = ReadCurrent().exposureUs;
                // A strict change from the exposure read just before the drag, in the direction of
                // the round.
                return up ? now > before : now < before;
            },
            QStringLiteral("automatic exposure to %1 the exposure from %2 us")
                .arg(up ? "raise" : "lower")
                .arg(before),
            seen));
        EXPECT_TRUE(scenario::WaitUntil(bothShowTheCamera,
            QStringLiteral("both readouts to show the camera's exposure"), seen));
    }
    // The target back where it started, leaving the exposure as the program had it.
    EXPECT_TRUE(DragSlider(target, targetAt));
    EXPECT_TRUE(CloseSection(LoadString(IDS_SECTION_EXPOSURE_CONTROL)));
    EXPECT_TRUE(CloseSection(LoadString(IDS_SECTION_MAIN_CONTROL)));
}

QString ColourText(const ColourMeans& c)
{
    // Mean channels for failure messages, e.g. "red 120, green 100, blue 90".
    return QStringLiteral("red %1, green %2, blue %3").arg(c.red).arg(c.green).arg(c.blue);
}

// How far a colour is from grey: its largest channel less its smallest.
double Cast(const ColourMeans& c)
{
    // e.g. red 120, green 100, blue 90 gives 30; a grey picture gives about 0.
    return std::max({c.red, c.green, c.blue}) - std::min({c.red, c.green, c.blue});
}

// The position `fraction` of the way along the slider's range.
int Between(const CSkinSlider& slider, double fraction)
{
    // Rounds to the nearest position, e.g. range 0..255 at 0.2 gives 0 + lround(51.0) = 51.
    return slider.GetRangeMin()
        + int(std::lround(fraction * (slider.GetRangeMax() - slider.GetRangeMin())));
}

ColourMeans LiveColourIn(const QRect& region)
{
    // The mean colour of `region` of the live picture as it is now shown, in the picture's own
    // coordinates.
    return MeanColour(ScreenPixels(LivePicture()).copy(region));
}

// White Balance must take a strong cast out of the whole picture; Area WB must then balance by the
// dragged part alone, leaving that part greyer than balancing the whole picture did.
TEST_F(LiveToolScenario, WhiteBalanceByButtonAndByAreaTakesTheCastOut)
{
    const QString section = LoadString(IDS_SECTION_COLOR_CONTROL);
    const auto control = [](int id) { return Input::Find(Input::Path(CColorAdjustDlg::IDD, id)); };
    auto* red = static_cast<CSkinSlider*>(control(CColorAdjustDlg::IDC_RED));
    auto* blue = static_cast<CSkinSlider*>(control(CColorAdjustDlg::IDC_BLUE));
    QWidget* balance = control(CColorAdjustDlg::IDC_WHITE_BALANCE);
    QWidget* areaBalance = control(CColorAdjustDlg::IDC_AREA_WB);
    QWidget* defaults = control(CColorAdjustDlg::IDC_DEFAULT);
    ASSERT_TRUE(red && blue && balance && areaBalance && defaults);
    const auto whole = [] { return ColourText(LiveColour()); };
    // A cast a user sees at once, and what is left of it after balancing.
    constexpr double kCast = 40.0;
    constexpr double kGrey = 12.0;
    // A tint a user still sees in a part of the slide.
    constexpr double kTint = 6.0;

    Step(QStringLiteral(
        "drag the auto-exposure target down: the slide's bright ground must not clip"));
    auto* target = static_cast<CSkinSlider*>(ExposureControl(CExposureDlg::IDC_TARGET));
    ASSERT_NE(target, nullptr);
    ASSERT_TRUE(OpenSection(LoadString(IDS_SECTION_EXPOSURE_CONTROL)));
    const int targetAt = target->PosToPixel(target->GetPos());
    // The camera's target value, for checking after the drag back that it returned to within a
    // slider pixel.
    const std::int32_t aeTarget = ReadCurrent().aeTarget;
    // A slider's pixel holds a few of its positions.
    const int pixelStep = (target->GetRangeMax() - target->GetRangeMin()) / 40;
    // Twenty percent of the target's range, dragged to the pixel showing it, leaves room for the
    // gains to raise one channel without clipping.
    ASSERT_TRUE(DragSlider(target, target->PosToPixel(Between(*target, 0.2))));
    // Below 100 grey levels the bright ground has room to take on a cast.
    ASSERT_TRUE(scenario::WaitUntil(
        [] { return LiveBrightness() < 100.0; }, QStringLiteral("the picture to darken"), whole));
    ASSERT_TRUE(CloseSection(LoadString(IDS_SECTION_EXPOSURE_CONTROL)));
    ASSERT_TRUE(OpenSection(section));

    // Drags a gain `fraction` of the way up its range and waits for the picture to take on
    // the colour of `channel`.
    const auto giveCast = [&](CSkinSlider* gain, double fraction, double ColourMeans::*channel) {
        return DragSlider(gain, gain->PosToPixel(Between(*gain, fraction)))
            && scenario::WaitUntil(
                [channel] {
                    const ColourMeans c = LiveColour();
                    return std::ranges::all_of(
                        std::array {&ColourMeans::red, &ColourMeans::green, &ColourMeans::blue},
                        [&](double ColourMeans::*other) {
                            // The channel is picked by pointer to member, so one lambda serves any
                            // gain; it is never compared with itself.
                            return other == channel || c.*channel > c.*other + kCast;
                        });
                },
                QStringLiteral("a cast of the dragged gain's colour"), whole);
    };

    Step(QStringLiteral("drag the red gain up: the picture turns red"));
    ASSERT_TRUE(giveCast(red, 0.6, &ColourMeans::red));

    Step(QStringLiteral("press White Balance: the picture turns grey again"));
    ASSERT_TRUE(Input::Click(balance));
    // Balancing the whole picture must bring its largest and smallest channel within kGrey of each
    // other.
    EXPECT_TRUE(scenario::WaitUntil(
        [] { return Cast(LiveColour()) < kGrey; }, QStringLiteral("the cast to go"), whole));

    Step(QStringLiteral("find the part of the slide furthest from grey"));
    // A part whose own colour balancing the whole leaves behind: Area WB must balance by
    // what is inside the area, not by the whole picture.
    QRect area;
    {
        // A settled picture, so the cell chosen is the one whose colour truly differs and not one
        // that frame noise or a passing exposure change made look so.
        const QImage shown = SteadyLivePicture();
        ASSERT_FALSE(shown.isNull());
        constexpr int kColumns = 10;
        constexpr int kRows = 8;
        // A 10 x 8 grid of cells, e.g. 80 x 75 pixels on an 800 x 600 picture; pixels beyond the
        // last whole cell are not considered.
        const QSize cell(shown.width() / kColumns, shown.height() / kRows);
        // The band left of the area shows dimmed while selecting: not the first column.
        for (int column = 1; column < kColumns; ++column)
            for (int row = 0; row < kRows; ++row) {
                const QRect candidate(QPoint(column * cell.width(), row * cell.height()), cell);
                // Keeps the cell whose mean colour is furthest from grey; the first candidate is
                // taken while none is held, and a tie keeps the earlier cell.
                if (area.isNull()
                    || Cast(MeanColour(shown.copy(candidate))) > Cast(MeanColour(shown.copy(area))))
                    area = candidate;
            }
    }
    const auto inArea = [&] { return ColourText(LiveColourIn(area)); };
    // What balancing the whole picture left in that cell; it must be more than kTint, so that
    // halving it is a change that can be measured.
    const double leftByWhole = Cast(LiveColourIn(area));
    ASSERT_GT(leftByWhole, kTint) << inArea().toStdString();

    Step(QStringLiteral("drag the blue gain up: the picture turns blue"));
    // A fresh blue cast, so Area WB has something to balance.
    ASSERT_TRUE(giveCast(blue, 0.9, &ColourMeans::blue));

    Step(QStringLiteral("press Area WB, drag over that part of the picture, double click"));
    ASSERT_TRUE(SelectLiveArea(areaBalance, area, AreaEnd::DoubleClick));
    // Area WB must halve the cell's cast compared with what whole-picture balance left, e.g. from
    // 14 to below 7.
    EXPECT_TRUE(scenario::WaitUntil([&] { return Cast(LiveColourIn(area)) < leftByWhole / 2; },
        QStringLiteral("the area to turn greyer than balancing the whole left it (%1)")
            .arg(leftByWhole),
        inArea));

    Step(QStringLiteral("press Default, and the target back where it was"));
    // Default puts the colour gains back before the exposure target is restored.
    EXPECT_TRUE(Input::Click(defaults));
    EXPECT_TRUE(CloseSection(section));
    ASSERT_TRUE(OpenSection(LoadString(IDS_SECTION_EXPOSURE_CONTROL)));
    EXPECT_TRUE(DragSlider(target, targetAt));
    // Dragging by pixels cannot always hit the exact position, so the target may differ from the
    // start by up to pixelStep.
    EXPECT_TRUE(scenario::WaitUntil(
        [&] { return std::abs(ReadCurrent().aeTarget - aeTarget) <= pixelStep; },
        QStringLiteral("the target back at %1").arg(aeTarget),
        [] { return QStringLiteral("%1").arg(ReadCurrent().aeTarget); }));
    EXPECT_TRUE(CloseSection(LoadString(IDS_SECTION_EXPOSURE_CONTROL)));
}

// The thumb picture of every panel slider.
constexpr UINT kThumbBitmap = 165;

// Where the slider's screen shows its whole thumb picture (the pixels the thumb does not
// leave transparent), if anywhere.
std::optional<int> ThumbSeenAt(const CSkinSlider& slider)
{
    // The thumb picture in the same pixel format as the screen capture, so pixels compare exactly.
    const QImage thumb = SkinBitmap::Load(kThumbBitmap).convertToFormat(QImage::Format_RGB32);
    const QImage shown = ScreenPixels(&slider);
    // A missing bitmap, or a slider shorter than the thumb, gives no position.
    if (thumb.isNull() || shown.height() < thumb.height())
        return std::nullopt;
    // The top-left pixel is taken as the thumb's transparent colour: pixels of that colour match
    // whatever the slider shows beneath them.
    const QRgb key = thumb.pixel(0, 0);
    // Tries each left edge from the slider's left, comparing against the slider's top rows, and
    // gives the first where every opaque pixel of the thumb appears exactly.
    for (int left = 0; left + thumb.width() <= shown.width(); ++left) {
        bool whole = true;
        for (int y = 0; y < thumb.height() && whole; ++y)
            for (int x = 0; x < thumb.width() && whole; ++x)
                whole = thumb.pixel(x, y) == key || shown.pixel(left + x, y) == thumb.pixel(x, y);
        if (whole)
            return left;
    }
    return std::nullopt;
}

// Dragging the red gain to the slider's last pixel must give the camera its maximum red gain, and
// the thumb must be drawn whole at the right end, inside the slider.
TEST_F(LiveToolScenario, AColourGainDraggedToTheSlidersEndReachesItsMaximum)
{
    const QString section = LoadString(IDS_SECTION_COLOR_CONTROL);
    auto* red
        = Input::Find<CSkinSlider>(Input::Path(CColorAdjustDlg::IDD, CColorAdjustDlg::IDC_RED));
    ASSERT_NE(red, nullptr);
    const std::int32_t start = ReadCurrent().redGain;
    const int maximum = camera::ReadInfo().redGainMax;
    const auto gain = [] { return QStringLiteral("red gain %1").arg(ReadCurrent().redGain); };

    Step(QStringLiteral("open Color Control and drag the red gain to the slider's right end"));
    ASSERT_TRUE(OpenSection(section));
    ASSERT_TRUE(red->isEnabled());
    // The slider's range must end at the camera's maximum, or reaching the end could not mean
    // reaching the maximum.
    ASSERT_EQ(red->GetRangeMax(), maximum);
    // The last pixel inside the slider, as a user drags it fully right.
    ASSERT_TRUE(DragSlider(red, red->width() - 1));
    EXPECT_TRUE(scenario::WaitUntil([&] { return ReadCurrent().redGain == maximum; },
        QStringLiteral("the camera's red gain to reach its maximum %1").arg(maximum), gain));

    Step(QStringLiteral("the thumb stands at the slider's right end, inside it"));
    std::optional<int> thumbAt;
    // The assignment inside the condition keeps the last position found, for the check below.
    EXPECT_TRUE(scenario::WaitUntil([&] { return (thumbAt = ThumbSeenAt(*red)).has_value(); },
        QStringLiteral("the thumb to be seen within the %1-pixel slider").arg(red->width())));
    if (thumbAt) {
        // The thumb's right edge must reach the slider's last two pixels, e.g. on a 200-pixel
        // slider with a 12-pixel thumb it must start at x 186 or later.
        EXPECT_GE(*thumbAt + SkinBitmap::Load(kThumbBitmap).width(), red->width() - 2)
            << "thumb seen at x " << *thumbAt;
    }

    Step(QStringLiteral("the red gain back to %1").arg(start));
    // Drags to the pixel that shows the start value first; the key presses below cover the rest.
    ASSERT_TRUE(DragSlider(red, red->PosToPixel(start)));
    // A pixel of the slider spans a few gain steps; the arrow keys make up the rest.
    for (int press = 0; press < 10 && red->GetPos() != start; ++press)
        ASSERT_TRUE(Input::Key(red->GetPos() < start ? Qt::Key_Right : Qt::Key_Left));
    EXPECT_TRUE(scenario::WaitUntil([&] { return ReadCurrent().redGain == start; },
        QStringLiteral("the camera's red gain back at %1").arg(start), gain));
    EXPECT_TRUE(CloseSection(section));
}

TEST_F(LiveToolScenario, FlipsMirrorThePicture)
{
    QWidget* horizontal = Input::Find(LiveToolBar(CLiveToolBarDlg::IDC_FLIP_H));
    QWidget* vertical = Input::Find(LiveToolBar(CLiveToolBarDlg::IDC_FLIP_V));
    ASSERT_TRUE(horizontal && vertical);
    // A settled picture as the reference; the flips are judged against mirrored copies of it.
    const QImage upright = SteadyLivePicture();
    ASSERT_FALSE(upright.isNull());
    // Mirrored pixels land where the flipped camera draws them, give or take the scaling's
    // rounding; a picture a user would tell apart is much further away.
    const double apart = PictureDistance(upright, upright.mirrored(true, true));
    ASSERT_GT(apart, 3.0) << "the slide looks the same turned round";
    // Returns a condition that holds while the live picture lies within a quarter of that distance
    // of `expected`, e.g. under 5 when apart is 20. It captures `expected` by reference, so each
    // image passed must outlive its wait, as the locals below do.
    const auto showsNear = [&](const QImage& expected) {
        return [&expected, apart] {
            return PictureDistance(ScreenPixels(LivePicture()), expected) < apart / 4;
        };
    };
    const auto distances = [&] {
        const QImage now = ScreenPixels(LivePicture());
        return QStringLiteral("from upright %1, mirrored left-right %2, upside down %3")
            .arg(PictureDistance(now, upright))
            .arg(PictureDistance(now, upright.mirrored(true, false)))
            .arg(PictureDistance(now, upright.mirrored(true, true)));
    };

    Step(QStringLiteral("press Flip Horizontal"));
    // mirrored(true, false) mirrors left to right only.
    const QImage leftRight = upright.mirrored(true, false);
    ASSERT_TRUE(Input::Click(horizontal));
    EXPECT_TRUE(scenario::WaitUntil(
        showsNear(leftRight), QStringLiteral("the picture mirrored left to right"), distances));

    Step(QStringLiteral("press Flip Vertical"));
    // Both flips on make mirrored(true, true), the picture turned by 180°.
    const QImage turned = upright.mirrored(true, true);
    ASSERT_TRUE(Input::Click(vertical));
    EXPECT_TRUE(scenario::WaitUntil(
        showsNear(turned), QStringLiteral("the picture turned round"), distances));

    Step(QStringLiteral("press both again"));
    // Each button toggles, so pressing both again must give back the upright picture.
    ASSERT_TRUE(Input::Click(horizontal) && Input::Click(vertical));
    EXPECT_TRUE(scenario::WaitUntil(
        showsNear(upright), QStringLiteral("the picture upright again"), distances));
}

// Lets the program handle what its last action posted (a check box unticked by a message
// posted to it, say) before what it shows is read.
void Settle()
{
    // Three rounds of the program's work, so a message posted by the last action is handled before
    // the widget is read.
    for (int round = 0; round < 3; ++round)
        scenario::Round();
}

// Extend under manual exposure and the lock under automatic exposure must each turn their camera
// setting on and off with a click, and the box must keep showing the state of its setting.
TEST_F(MonoScenario, ExtendAndTheLockEachKeepTheirTickAndSwitchBothWays)
{
    // A check box, the exposure mode it is offered in and the camera's setting it switches.
    struct Box
    {
        const char* name;
        int id;
        bool manual;
        // A pointer to the member of the camera manager's record that the box switches, so one
        // loop checks both boxes.
        std::int32_t CameraMgrParameter::*setting;
    };
    for (const Box& box :
        {Box {"Extend", CExposureDlg::IDC_EXTEND, true, &CameraMgrParameter::longExposure},
            Box {"the lock", CExposureDlg::IDC_LOCK, false, &CameraMgrParameter::aeLock}}) {
        auto* check = static_cast<CSkinButton*>(ExposureControl(box.id));
        ASSERT_NE(check, nullptr);
        const auto setting = [&] { return ReadRecord().*box.setting; };
        Step(QStringLiteral("choose %1 Exposure and tick %2")
                 .arg(box.manual ? "Manual" : "Auto", box.name));
        ASSERT_TRUE(ChooseExposure(box.manual));
        ASSERT_TRUE(Input::Click(check));
        // The setting is read from the camera manager's record before the box is looked at.
        ASSERT_TRUE(scenario::WaitUntil(
            [&] { return setting() != 0; }, QStringLiteral("%1 to come on").arg(box.name)));
        // Let any posted message that could untick the box be handled, so a box unticked after its
        // setting came on is caught.
        Settle();
        EXPECT_EQ(check->GetCheck(), 1) << box.name << " shows unticked with its setting on";

        Step(QStringLiteral("untick %1").arg(box.name));
        ASSERT_TRUE(Input::Click(check));
        EXPECT_TRUE(scenario::WaitUntil(
            [&] { return setting() == 0; }, QStringLiteral("%1 to go off").arg(box.name)));
        Settle();
        EXPECT_EQ(check->GetCheck(), 0) << box.name;
    }

    Step(QStringLiteral("back to Manual Exposure"));
    EXPECT_TRUE(ChooseExposure(true));
    EXPECT_TRUE(CloseSection(LoadString(IDS_SECTION_EXPOSURE_CONTROL)));
}

// How widely the grey levels of `region` of the live picture spread: their standard
// deviation.
double LiveSpread(const QRect& region)
{
    // Converts to 8-bit grey, then takes the standard deviation as the square root of the mean
    // square less the square of the mean.
    const QImage pixels
        = ScreenPixels(LivePicture()).copy(region).convertToFormat(QImage::Format_Grayscale8);
    double sum = 0.0;
    double squares = 0.0;
    for (int y = 0; y < pixels.height(); ++y)
        for (int x = 0; x < pixels.width(); ++x) {
            const double grey = pixels.constScanLine(y)[x];
            sum += grey;
            squares += grey * grey;
        }
    const double count = double(pixels.width()) * pixels.height();
    const double mean = sum / count;
    // Clamped at 0 against rounding giving a slightly negative variance. E.g. greys 10 and 30:
    // mean 20, mean square 500, variance 100, spread 10.
    return std::sqrt(std::max(0.0, squares / count - mean * mean));
}

// Area levels over the middle of the picture must set the camera's levels to that area, show them
// in the Low and High fields, and stretch the area's greys; Default must bring back the full scale
// 0 to 255.
TEST_F(MonoScenario, AreaLevelsStretchTheDraggedAreaAcrossTheGreyScale)
{
    const QString section = LoadString(IDS_SECTION_FLUORESCENCE);
    const auto control = [](int id) { return Input::Find(Input::Path(CHistogramDlg::IDD, id)); };
    auto* low = static_cast<CSkinNumberEdit*>(control(CHistogramDlg::IDC_LOW));
    auto* high = static_cast<CSkinNumberEdit*>(control(CHistogramDlg::IDC_HIGH));
    QWidget* area = control(CHistogramDlg::IDC_AREA);
    QWidget* defaults = control(CHistogramDlg::IDC_DEFAULT);
    ASSERT_TRUE(low && high && area && defaults);
    const QRect middle = MiddleOfLivePicture(30);
    const auto shown = [&] {
        int cameraLow = 0;
        int cameraHigh = 0;
        // The camera's own levels, read for the failure message.
        VlxCameraGetLevelsValues(&cameraLow, &cameraHigh);
        return QStringLiteral("fields %1..%2, camera %3..%4, spread %5")
            .arg(low->text(), high->text())
            .arg(cameraLow)
            .arg(cameraHigh)
            .arg(LiveSpread(middle));
    };
    ASSERT_TRUE(OpenSection(section));
    // Waits for the picture to settle so the spread measured before is not one taken
    // mid-adjustment.
    ASSERT_FALSE(SteadyLivePicture().isNull());
    const double before = LiveSpread(middle);

    Step(QStringLiteral("press Area, drag over the middle of the picture, press Enter"));
    ASSERT_TRUE(SelectLiveArea(area, middle, AreaEnd::Enter));
    // The fields show the camera's new levels, and the area's greys spread wider.
    EXPECT_TRUE(scenario::WaitUntil(
        [&] {
            int cameraLow = 0;
            int cameraHigh = 0;
            VlxCameraGetLevelsValues(&cameraLow, &cameraHigh);
            // The camera's levels must have left the full scale at one end at least, both fields
            // must show exactly those numbers, and the spread must grow by more than 30%, e.g.
            // from 12 to above 15.6.
            return (cameraLow > 0 || cameraHigh < 255) && low->text() == QString::number(cameraLow)
                && high->text() == QString::number(cameraHigh) && LiveSpread(middle) > before * 1.3;
        },
        QStringLiteral("the area's levels in the fields and its greys stretched from %1")
            .arg(before),
        shown));

    Step(QStringLiteral("press Default"));
    ASSERT_TRUE(Input::Click(defaults));
    // Default shows the full scale in both fields.
    EXPECT_TRUE(scenario::WaitUntil([&] { return low->text() == "0" && high->text() == "255"; },
        QStringLiteral("the full grey scale back"), shown));
    EXPECT_TRUE(CloseSection(section));
}

// With Apply ticked, clicking a dye's swatch must pick that dye in the list and colour the
// monochrome picture in the dye's colour; unticking Apply must make it grey again.
TEST_F(MonoScenario, ADyeColoursTheLivePicture)
{
    const QString section = LoadString(IDS_SECTION_FLUORESCENCE_COLOR);
    const auto control = [](int id) { return Input::Find(Input::Path(CDyeDlg::IDD, id)); };
    auto* dyes = static_cast<QComboBox*>(control(CDyeDlg::IDC_DYE));
    auto* apply = static_cast<CSkinButton*>(control(CDyeDlg::IDC_APPLY));
    ASSERT_TRUE(dyes && apply);
    const auto colour = [] { return ColourText(LiveColour()); };
    ASSERT_TRUE(OpenSection(section));
    // A monochrome picture shows each channel within 3 levels of the others; the dye's colour is
    // judged against that.
    ASSERT_LT(Cast(LiveColour()), 3.0) << "the monochrome picture is not grey";
    // Apply must start unticked, since the click below toggles it.
    ASSERT_EQ(apply->GetCheck(), 0);

    // A swatch of the panel, the dye it stands for and the channel its colour shows in.
    struct Swatch
    {
        int id;
        const char* dye;
        double ColourMeans::*channel;
    };
    Step(QStringLiteral("tick Apply"));
    ASSERT_TRUE(Input::Click(apply));
    // The swatches' ids follow IDC_SWATCH_FIRST; each carries the dye name the list must show and
    // the channel its colour must lead in.
    for (const Swatch& swatch :
        {Swatch {CDyeDlg::IDC_SWATCH_FIRST + 1, "Fluoro-Jade", &ColourMeans::green},
            Swatch {CDyeDlg::IDC_SWATCH_FIRST + 2, "Calcofluor White", &ColourMeans::blue}}) {
        Step(QStringLiteral("click the swatch of %1").arg(swatch.dye));
        // The swatches are drawn by the panel, which takes the click where one shows.
        QWidget* field = control(swatch.id);
        ASSERT_NE(field, nullptr);
        // The field's geometry is in its parent's coordinates, so its centre is the point in the
        // panel where that swatch shows.
        ASSERT_TRUE(Input::Click(field->parentWidget(), field->geometry().center()));
        EXPECT_EQ(dyes->currentText().toStdString(), swatch.dye);
        EXPECT_TRUE(scenario::WaitUntil(
            [&] {
                const ColourMeans c = LiveColour();
                // A clear colour (more than 20 levels between channels) whose largest channel is
                // the dye's; a tie with another channel still counts.
                return Cast(c) > 20.0 && c.*swatch.channel == std::max({c.red, c.green, c.blue});
            },
            QStringLiteral("the picture in the dye's colour"), colour));
    }

    Step(QStringLiteral("untick Apply: grey again"));
    ASSERT_TRUE(Input::Click(apply));
    EXPECT_TRUE(scenario::WaitUntil(
        [] { return Cast(LiveColour()) < 3.0; }, QStringLiteral("a grey picture"), colour));
    EXPECT_TRUE(CloseSection(section));
}

// The frame rate the frame-rate bar shows ("10.0 fps" is 10.0).
double FrameRateShown()
{
    // "10.0 fps" becomes "10.0 " and then 10.0; text that is no number reads as 0, which no
    // frame-rate check below accepts.
    QString text = scenario::ShownText(Input::Find(FrameRateBar(CFrameRateDlg::IDC_FPS)));
    text.remove(QStringLiteral("fps"));
    return text.trimmed().toDouble();
}

// Under long exposure, a time typed into the entry applies only once Update is pressed: the frame
// rate then follows the new exposure and the picture brightens; unticking Extend and typing the
// manual exposure back must restore it.
TEST_F(MonoScenario, UpdateAppliesTheLongExposureTypedFromTheNextFrame)
{
    auto* extend = static_cast<CSkinButton*>(ExposureControl(CExposureDlg::IDC_EXTEND));
    auto* update = static_cast<CSkinButton*>(ExposureControl(CExposureDlg::IDC_UPDATE));
    auto* entry = static_cast<CTimeSpanEditUs*>(ExposureControl(CExposureDlg::IDC_TIME));
    ASSERT_TRUE(extend && update && entry);
    const auto seen = [&] {
        return QStringLiteral("entry %1 us, frame rate \"%2\", brightness %3")
            .arg(ExposureShownUs(*entry))
            .arg(scenario::ShownText(Input::Find(FrameRateBar(CFrameRateDlg::IDC_FPS))))
            .arg(LiveBrightness());
    };

    Step(QStringLiteral("choose Manual Exposure and tick Extend"));
    ASSERT_TRUE(ChooseExposure(true));
    // The manual exposure before Extend, typed back field by field at the end.
    const std::int64_t manualUs = ExposureShownUs(*entry);
    ASSERT_TRUE(Input::Click(extend));
    ASSERT_TRUE(scenario::WaitUntil(
        [] { return ReadRecord().longExposure != 0; }, QStringLiteral("long exposure to come on")));
    // Above 5 frames a second shows the long exposure starting from a short time.
    ASSERT_TRUE(scenario::WaitUntil([] { return FrameRateShown() > 5.0; },
        QStringLiteral("the frame rate of the short long exposure"), seen));
    const double shortBrightness = LiveBrightness();
    const std::int64_t startUs = ExposureShownUs(*entry);
    // Under a second, so the seconds field reads 0 and typing 2 into it adds exactly two seconds,
    // e.g. 5100 us becomes 2005100 us.
    ASSERT_LT(startUs, 1000000);

    Step(QStringLiteral("type 2 into the seconds, confirm, press Update"));
    ASSERT_TRUE(TypeInto(entry->FieldEdit(TimeSpanFields::Seconds), QStringLiteral("2")));
    ASSERT_TRUE(Input::Click(entry->ConfirmButton(TimeSpanFields::Seconds)));
    const std::int64_t typedUs = 2000000 + startUs;
    ASSERT_EQ(ExposureShownUs(*entry), typedUs);
    ASSERT_TRUE(Input::Click(update));
    EXPECT_TRUE(scenario::WaitUntil(
        [&] {
            const double rate = FrameRateShown();
            // One frame per exposure: e.g. 2005100 us gives 1e6 / 2005100 ≈ 0.499 fps, accepted
            // within 0.06.
            return rate > 0.0 && std::abs(rate - 1e6 / double(typedUs)) < 0.06;
        },
        QStringLiteral("the frame rate of a %1 us exposure").arg(typedUs), seen));
    EXPECT_EQ(ExposureShownUs(*entry), typedUs);
    // Forty grey levels brighter than under the short exposure.
    EXPECT_TRUE(scenario::WaitUntil([&] { return LiveBrightness() > shortBrightness + 40.0; },
        QStringLiteral("the live picture to brighten from %1").arg(shortBrightness), seen));

    Step(QStringLiteral("untick Extend and type the manual exposure back"));
    ASSERT_TRUE(Input::Click(extend));
    ASSERT_TRUE(scenario::WaitUntil(
        [] { return ReadRecord().longExposure == 0; }, QStringLiteral("long exposure to go off")));
    // The manual exposure split into the entry's fields: minutes, seconds, milliseconds and
    // microseconds, e.g. 5100 us is 0, 0, 5, 100.
    const std::int64_t split[]
        = {manualUs / 60000000, manualUs / 1000000 % 60, manualUs / 1000 % 1000, manualUs % 1000};
    for (int field = 0; field < entry->FieldCount(); ++field)
        ASSERT_TRUE(TypeInto(entry->FieldEdit(field), QString::number(split[std::size_t(field)])));
    // Tab moves the focus on from the last field; after that the camera must take the typed
    // exposure.
    ASSERT_TRUE(Input::Key(Qt::Key_Tab));
    EXPECT_TRUE(scenario::WaitUntil([&] { return ReadCurrent().exposureUs == manualUs; },
        QStringLiteral("the manual exposure of %1 us back").arg(manualUs),
        [] { return QStringLiteral("%1 us").arg(ReadCurrent().exposureUs); }));
    EXPECT_TRUE(CloseSection(LoadString(IDS_SECTION_EXPOSURE_CONTROL)));
}

// ---------------------------------------------------------------- the cooler

// The whole degrees at the front of a temperature text ("-20 ℃"); empty when there are none.
std::optional<int> Degrees(const QString& text)
{
    // Takes the text before the first space, e.g. "-20 ℃" gives -20; a text that does not start
    // with a whole number gives nothing.
    bool number = false;
    const int degrees = text.section(u' ', 0, 0).toInt(&number);
    return number ? std::optional(degrees) : std::nullopt;
}

// The temperature drawing as the panel shows it, in rows of its area: where the dashed target
// line runs, and where the curve ends at the right edge, the newest temperature.
struct TemperatureDrawn
{
    std::optional<double> targetRow;
    std::optional<double> newestRow;
};

TemperatureDrawn DrawingShown(const QWidget* panel, const QRect& area)
{
    // Compares each pixel with the two drawing colours, allowing 60 levels per channel for
    // smoothing and blending.
    const QImage drawing = ScreenPixels(panel).copy(area);
    const auto near = [](QRgb pixel, QRgb colour) {
        return std::abs(qRed(pixel) - qRed(colour)) <= 60
            && std::abs(qGreen(pixel) - qGreen(colour)) <= 60
            && std::abs(qBlue(pixel) - qBlue(colour)) <= 60;
    };
    constexpr QRgb kTargetBlue = qRgb(0, 90, 200);
    constexpr QRgb kCurveRed = qRgb(210, 40, 40);
    TemperatureDrawn drawn;
    // A row counts as the target line only with more blue pixels than a quarter of the width, e.g.
    // over 100 on a 400-pixel drawing; the row with the most wins.
    int longest = drawing.width() / 4; // a dashed line shows about half its length
    double curveRows = 0.0;
    int curvePixels = 0;
    for (int y = 0; y < drawing.height(); ++y) {
        int blue = 0;
        for (int x = 0; x < drawing.width(); ++x)
            blue += near(drawing.pixel(x, y), kTargetBlue) ? 1 : 0;
        if (blue > longest) {
            longest = blue;
            drawn.targetRow = y;
        }
        // Only the last three columns, where the curve's newest point is drawn; its row is the
        // mean of every red pixel found there, e.g. rows 50, 51 and 51 give 50.67.
        for (int x = drawing.width() - 3; x < drawing.width(); ++x)
            if (near(drawing.pixel(x, y), kCurveRed)) {
                curveRows += y;
                ++curvePixels;
            }
    }
    if (curvePixels > 0)
        drawn.newestRow = curveRows / curvePixels;
    return drawn;
}

// Moving the cooling slider must set the camera's target, shown in the target text; the dashed
// target line must be drawn below the temperature, and the text and the curve must follow the
// sensor as it cools toward the target.
TEST_F(MonoScenario, TheCoolingTargetReachesTheCameraAndTheDrawnTemperatureFollowsIt)
{
    const QString section = LoadString(IDS_SECTION_TEMPERATURE);
    const auto control = [](int id) { return Input::Find(Input::Path(CCoolingDlg::IDD, id)); };
    QWidget* panel = Input::Find(QString::number(CCoolingDlg::IDD));
    auto* slider
        = Input::Find<CSkinSlider>(Input::Path(CCoolingDlg::IDD, CCoolingDlg::IDC_TARGET_SLIDER));
    QWidget* targetText = control(CCoolingDlg::IDC_TARGET_TEXT);
    QWidget* currentText = control(CCoolingDlg::IDC_CURRENT_TEXT);
    QWidget* area = control(CCoolingDlg::IDC_GRAPH_AREA);
    ASSERT_TRUE(panel && slider && targetText && currentText && area);
    const auto shown = [&] {
        const TemperatureDrawn drawn = DrawingShown(panel, area->geometry());
        return QStringLiteral("target \"%1\" (the camera's %2), temperature \"%3\"; drawn: "
                              "target at row %4, newest temperature at row %5")
            .arg(scenario::ShownText(targetText))
            .arg(ReadCurrent().coolingValue)
            .arg(scenario::ShownText(currentText))
            .arg(drawn.targetRow.value_or(-1))
            .arg(drawn.newestRow.value_or(-1));
    };

    Step(QStringLiteral("open Temperature"));
    ASSERT_TRUE(OpenSection(section));
    ASSERT_TRUE(slider->isEnabled()) << "the cooled camera's target cannot be set";
    // The target read from the panel's text, which must match the camera's own before anything is
    // changed.
    const std::optional<int> startTarget = Degrees(scenario::ShownText(targetText));
    ASSERT_TRUE(startTarget.has_value()) << shown().toStdString();
    EXPECT_EQ(*startTarget, ReadCurrent().coolingValue) << "the panel shows another target";
    // The sensor sits at its target, so the curve may hide the target line.
    TemperatureDrawn before;
    // Waits until both the drawing's newest point and the temperature text can be read, keeping
    // the drawing for comparison below.
    ASSERT_TRUE(scenario::WaitUntil(
        [&] {
            before = DrawingShown(panel, area->geometry());
            return before.newestRow && Degrees(scenario::ShownText(currentText));
        },
        QStringLiteral("the temperature and its drawing"), shown));
    // The temperature at the start, against which the new target and the cooling are measured.
    const int startTemperature = *Degrees(scenario::ShownText(currentText));

    Step(QStringLiteral("drag the cooling target far down"));
    // A sixth of the slider's width from its left gives a target far below the present
    // temperature.
    ASSERT_TRUE(DragSlider(slider, slider->width() / 6));
    const std::optional<int> target = Degrees(scenario::ShownText(targetText));
    ASSERT_TRUE(target.has_value()) << shown().toStdString();
    // At least 20 degrees under the present temperature, so the sensor has a long way to cool and
    // the line lies well apart from the curve.
    ASSERT_LE(*target, startTemperature - 20) << shown().toStdString();
    EXPECT_TRUE(scenario::WaitUntil([&] { return ReadCurrent().coolingValue == *target; },
        QStringLiteral("the camera to take the target %1").arg(*target), shown));
    TemperatureDrawn after;
    EXPECT_TRUE(scenario::WaitUntil(
        [&] {
            after = DrawingShown(panel, area->geometry());
            // Rows grow downward, so a colder target is drawn lower: more than 10 rows below the
            // newest temperature drawn before.
            return after.targetRow && *after.targetRow > *before.newestRow + 10;
        },
        QStringLiteral("the target line to be drawn well below the temperature"), shown));

    Step(QStringLiteral("the sensor cools toward the target, in the text and the drawing"));
    // A few degrees of the way down, each of them several rows of the drawing.
    EXPECT_TRUE(scenario::WaitUntil(
        [&] {
            const std::optional<int> now = Degrees(scenario::ShownText(currentText));
            const TemperatureDrawn drawn = DrawingShown(panel, area->geometry());
            // At least 5 degrees down yet not past the target, with the curve at least 4 rows
            // lower than before and still above the target line.
            return now && *now <= startTemperature - 5 && *now >= *target && drawn.newestRow
                && after.targetRow && *drawn.newestRow >= *before.newestRow + 4
                && *drawn.newestRow < *after.targetRow;
        },
        QStringLiteral("the temperature to fall toward %1 and its curve toward the target line")
            .arg(*target),
        shown));

    Step(QStringLiteral("the target back to %1").arg(*startTarget));
    // Drags to the pixel that shows the start target; the key presses below correct what a pixel
    // cannot reach.
    ASSERT_TRUE(DragSlider(slider, slider->PosToPixel(*startTarget)));
    // A pixel of the slider spans more than a degree; the arrow keys make up the rest.
    for (int press = 0; press < 5; ++press) {
        // An unreadable target text counts as the start target, which ends the presses.
        const int shownTarget = Degrees(scenario::ShownText(targetText)).value_or(*startTarget);
        if (shownTarget == *startTarget)
            break;
        ASSERT_TRUE(Input::Key(shownTarget < *startTarget ? Qt::Key_Right : Qt::Key_Left));
    }
    EXPECT_TRUE(scenario::WaitUntil([&] { return ReadCurrent().coolingValue == *startTarget; },
        QStringLiteral("the camera to take the target %1 again").arg(*startTarget), shown));
    EXPECT_TRUE(CloseSection(section));
}

} // namespace
