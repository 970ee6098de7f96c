// The white-balance wizard against the simulated camera manager: the whole course with
// its texts, the grey-world balance removing the live picture's colour cast, failures
// from overexposure and Retry, closing from every way once, a stopped camera, and the
// main camera panel as its owner.
#include "camera/WhiteBalanceWizardDlg.h"
#include "CameraPanelsFixture.h"

#include "camera/CameraPanelDlg.h"
#include "controls/SkinButton.h"
#include "platform/ui/ResourceFiles.h"
#include "resources/ResourceIds.h"

#include <QCloseEvent>

#include <memory>

namespace {

// Builds on the camera panels fixture: SetUp selects a colour camera, reinitialises it and makes a
// fresh wizard for each test, and both asserts stop the test if the camera calls fail.
class WhiteBalanceWizardTest : public CameraPanelsTest
{
protected:
    void SetUp() override
    {
        UseCamera("colour", true);
        // The smallest preview keeps the frames the balance is measured on cheap.
        ASSERT_EQ(VlxCameraUnInit(), 1);
        ASSERT_EQ(VlxCameraInit(2, &sink, 0, 1), 1);
        wizard = std::make_unique<CWhiteBalanceWizardDlg>(services, bar.GetHandle());
        Clear();
    }
    // The wizard is destroyed before the base TearDown runs, so it is gone before the fixture
    // tears down what it used.
    void TearDown() override
    {
        wizard.reset();
        CameraPanelsTest::TearDown();
    }
    int State() const { return wizard->Machine().State(); }
    // Counts how often the wizard posted its closed notice; tests expect at most 1 however many
    // ways they close it.
    int Closes() { return Posts(WM_WBWIZARD_CLOSED); }
    QString Ok() const { return wizard->Button(CWhiteBalanceWizardDlg::IDC_OK).text(); }
    QString Cancel() const { return wizard->Button(CWhiteBalanceWizardDlg::IDC_CANCEL).text(); }
    // isHidden reports only an explicit hide, so this works while the wizard itself is not shown.
    bool CancelShown() const
    {
        return !wizard->Button(CWhiteBalanceWizardDlg::IDC_CANCEL).isHidden();
    }
    // The spread of the live picture's channel means: its colour cast.
    static double Cast()
    {
        // Frames are pumped first so the mean reflects the current gains and exposure; the cast is
        // the highest channel mean minus the lowest, so channel means of 120, 100 and 80 give 40
        // and a grey picture gives 0.
        VlxSimPumpFrames(3);
        const cv::Scalar mean = FrameMean();
        return std::max({mean[0], mean[1], mean[2]}) - std::min({mean[0], mean[1], mean[2]});
    }
    static void Overexpose(bool on)
    {
        // Auto exposure is turned off first so the set time holds; the pumped frames carry the new
        // exposure before anything is measured.
        VlxCameraSetAeState(0);
        VlxCameraSetExposureTimeMS(on ? 2000000 : 8000, 1);
        VlxSimPumpFrames(2);
    }
    // The defaulted equality lets checks compare all three gains at once.
    struct Gains
    {
        int red, green, blue;
        friend bool operator==(const Gains&, const Gains&) = default;
    };
    static Gains CurrentGains()
    {
        const CameraCurParameter current = CurrentValues();
        return {current.redGain, current.greenGain, current.blueGain};
    }

    std::unique_ptr<CWhiteBalanceWizardDlg> wizard;
};

TEST_F(WhiteBalanceWizardTest, TheCourseShowsEachStepAndTheBalanceRemovesTheCast)
{
    EXPECT_EQ(State(), 0);
    EXPECT_EQ(wizard->Text(), LoadString(IDS_WB_INTRO));
    EXPECT_TRUE(wizard->Text().endsWith(u' '));
    EXPECT_EQ(Ok(), QStringLiteral("Initialize settings and continue"));
    EXPECT_EQ(Cancel(), QStringLiteral("Cancel"));
    EXPECT_TRUE(CancelShown());
    EXPECT_EQ(wizard->windowTitle(), QStringLiteral("White Balance Wizard"));

    // Auto exposure and its lock are set off and on before the first step, so the values read
    // afterwards show what initializing changed.
    VlxCameraSetAeState(0);
    VlxCameraSetAELock(1);
    wizard->OnOK();
    EXPECT_EQ(State(), 1);
    EXPECT_EQ(CurrentValues().autoExposure, 1);
    EXPECT_EQ(log, CallLog {"page.ReloadCameraPanels"});
    EXPECT_TRUE(wizard->Text().startsWith(QStringLiteral("Microscope settings\nPlease adjust")));
    EXPECT_EQ(Ok(), QStringLiteral("Next"));
    EXPECT_FALSE(CancelShown());

    wizard->OnOK();
    EXPECT_EQ(State(), 2);
    EXPECT_EQ(wizard->Text(), LoadString(IDS_WB_BLANK));
    EXPECT_EQ(Ok(), QStringLiteral("Get white balance"));

    Overexpose(false);
    const double castBefore = Cast();
    // The picture must start visibly tinted for the fourfold reduction below to mean anything.
    ASSERT_GT(castBefore, 10.0); // the warm light tints the unbalanced picture
    wizard->OnOK();
    EXPECT_EQ(State(), 3);
    EXPECT_EQ(wizard->Text(), QStringLiteral("White balance succeeded."));
    EXPECT_EQ(Ok(), QStringLiteral("Finish"));
    EXPECT_FALSE(CancelShown());
    const double castAfter = Cast();
    // The balance must cut the cast to under a quarter: a cast of 40 before must end below 10.
    EXPECT_LT(castAfter, castBefore / 4) << castBefore << " -> " << castAfter;

    // No closed notice is posted until Finish; Finish then posts exactly one.
    EXPECT_EQ(Closes(), 0);
    wizard->OnOK();
    EXPECT_EQ(Closes(), 1);
    // The settings of the first step stay after the wizard.
    EXPECT_EQ(CurrentValues().autoExposure, 0);
}

// The values are set away from what initializing gives, so any change made by closing at the intro
// would show up below.
TEST_F(WhiteBalanceWizardTest, ClosingAtTheStartChangesNoCameraSetting)
{
    VlxCameraSetAeState(0);
    VlxCameraSetExposureTimeMS(43000, 1);
    VlxCameraSetAELock(1);
    const CameraCurParameter before = CurrentValues();
    wizard->show();
    SendKey(wizard.get(), Qt::Key_Escape);
    EXPECT_EQ(Closes(), 1);
    const CameraCurParameter after = CurrentValues();
    EXPECT_EQ(after.exposureUs, before.exposureUs);
    EXPECT_EQ(after.autoExposure, 0);
    EXPECT_EQ(ManagerRecord().aeLock, 1);
    EXPECT_FALSE(Has("page.ReloadCameraPanels"));
    EXPECT_TRUE(wizard->isVisible()); // the owner ends the window
}

// Each failed balance leaves the gains untouched and leads through the overexposed step to manual
// exposure; two rounds show it fails the same way each time.
TEST_F(WhiteBalanceWizardTest, OverexposureFailsEachTimeAndRetryMakesNoCall)
{
    wizard->OnOK(); // initialize
    wizard->OnOK(); // next
    ASSERT_EQ(State(), 2);
    Overexpose(true);
    const Gains gains = CurrentGains();
    for (int round = 0; round < 2; ++round) {
        wizard->OnOK(); // the balance refuses the clipped field
        EXPECT_EQ(State(), 4) << round;
        EXPECT_EQ(CurrentGains(), gains);
        EXPECT_EQ(wizard->Text(), LoadString(IDS_WB_OVEREXPOSED));
        EXPECT_EQ(Ok(), QStringLiteral("Set exposure manually"));
        EXPECT_EQ(Cancel(), QStringLiteral("Retry"));
        EXPECT_TRUE(CancelShown());
        wizard->OnOK();
        EXPECT_EQ(State(), 5);
        EXPECT_EQ(wizard->Text(), LoadString(IDS_WB_MANUAL));
        EXPECT_EQ(Ok(), QStringLiteral("Get white balance"));
        EXPECT_FALSE(CancelShown());
    }
    wizard->OnOK();
    ASSERT_EQ(State(), 4);
    // Retry: back to the blank field without touching the camera, even once it could work.
    Overexpose(false);
    const Gains unbalanced = CurrentGains();
    // Cancel here is Retry: state 2 with unchanged gains and no close notice; only the following
    // OK balances.
    wizard->OnCancel();
    EXPECT_EQ(State(), 2);
    EXPECT_EQ(CurrentGains(), unbalanced);
    EXPECT_EQ(wizard->Text(), LoadString(IDS_WB_BLANK));
    EXPECT_FALSE(CancelShown());
    EXPECT_EQ(Closes(), 0);
    wizard->OnOK();
    EXPECT_EQ(State(), 3);
    EXPECT_NE(CurrentGains(), unbalanced);
}

// The wizard is brought to the done step, where Cancel is hidden, and then closed by every route;
// only the first close posts, and the state stays at 3.
TEST_F(WhiteBalanceWizardTest, EveryWayOfClosingTellsTheOwnerOnce)
{
    wizard->OnOK();
    wizard->OnOK();
    Overexpose(false);
    wizard->OnOK();
    ASSERT_EQ(State(), 3);
    ASSERT_FALSE(CancelShown());
    wizard->show();
    wizard->close(); // the close box still closes
    EXPECT_TRUE(wizard->isVisible()); // the owner, not the wizard, ends the window
    wizard->close();
    SendKey(wizard.get(), Qt::Key_Escape);
    SendKey(wizard.get(), Qt::Key_Return);
    wizard->OnOK();
    EXPECT_EQ(Closes(), 1);
    EXPECT_EQ(State(), 3);
}

// With the camera uninitialised, OK shows one message box, keeps the state and makes no logged
// call; the same holds again at the blank-field step.
TEST_F(WhiteBalanceWizardTest, AStoppedCameraIsReportedAndNothingIsCalled)
{
    ASSERT_EQ(VlxCameraUnInit(), 1);
    VlxCameraSetAeState(0);
    wizard->OnOK();
    EXPECT_EQ(boxes, std::vector<QString> {LoadString(IDS_WB_CAMERA_STOPPED)});
    EXPECT_EQ(State(), 0);
    EXPECT_EQ(CurrentValues().autoExposure, 0);
    EXPECT_TRUE(log.empty());

    ASSERT_EQ(VlxCameraInit(2, &sink, 0, 1), 1);
    wizard->OnOK();
    wizard->OnOK();
    ASSERT_EQ(State(), 2);
    ASSERT_EQ(VlxCameraUnInit(), 1);
    // The earlier report is cleared so this check counts only the new one.
    boxes.clear();
    wizard->OnOK();
    EXPECT_EQ(boxes, std::vector<QString> {LoadString(IDS_WB_CAMERA_STOPPED)});
    EXPECT_EQ(State(), 2);
}

// The fixture's own wizard is dropped first; the panel builds its wizard through the factory and
// must clear it on close and open a new one at state 0.
TEST_F(WhiteBalanceWizardTest, TheMainPanelOwnsTheWizardAndDeletesItOnce)
{
    wizard.reset();
    CImageManager engine;
    auto owner = std::make_unique<CCameraPanelDlg>(engine, services, &host);
    owner->SetWhiteBalanceWizardFactory([this](CCameraPanelDlg& panel) {
        return new CWhiteBalanceWizardDlg(services, panel.GetHandle(), &panel);
    });
    owner->OnWhiteBalanceWizard();
    QPointer<QWidget> shown = owner->GetWhiteBalanceWizard();
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->isVisible());
    auto* dialog = static_cast<CWhiteBalanceWizardDlg*>(shown.data());
    // The OK button's click reaches the wizard.
    CSkinButton& ok = dialog->Button(CWhiteBalanceWizardDlg::IDC_OK);
    // A real press and release inside the button must drive the wizard's step exactly as OnOK
    // does.
    Press(&ok, {5, 5});
    Release(&ok, {5, 5});
    EXPECT_EQ(dialog->Machine().State(), 1);

    dialog->close();
    dialog->close();
    // Pump runs the queued events; by the following check the wizard window has been deleted and
    // the panel holds no wizard.
    Pump();
    EXPECT_TRUE(shown.isNull());
    EXPECT_EQ(owner->GetWhiteBalanceWizard(), nullptr);
    // A late notice finds nothing to delete.
    SendMessage(owner->GetSafeHwnd(), WM_WBWIZARD_CLOSED, 0, 0);
    owner->OnWhiteBalanceWizard(); // a new wizard starts from the beginning
    auto* again = static_cast<CWhiteBalanceWizardDlg*>(owner->GetWhiteBalanceWizard());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Machine().State(), 0);
    owner.reset();
}

// Screens are captured in the course's order, named by state, with exposure switched on for the
// failures and off for the final balance; only the first and last are checked for content.
TEST_F(WhiteBalanceWizardTest, Screenshots)
{
    wizard->show();
    Pump();
    EXPECT_TRUE(HasContent(::Screenshot(wizard.get(), "camera", "wb_wizard_0_intro")));
    wizard->OnOK();
    ::Screenshot(wizard.get(), "camera", "wb_wizard_1_light");
    wizard->OnOK();
    ::Screenshot(wizard.get(), "camera", "wb_wizard_2_blank");
    Overexpose(true);
    wizard->OnOK();
    ::Screenshot(wizard.get(), "camera", "wb_wizard_4_overexposed");
    wizard->OnOK();
    ::Screenshot(wizard.get(), "camera", "wb_wizard_5_manual");
    Overexpose(false);
    wizard->OnOK();
    EXPECT_TRUE(HasContent(::Screenshot(wizard.get(), "camera", "wb_wizard_3_done")));
}

} // namespace
