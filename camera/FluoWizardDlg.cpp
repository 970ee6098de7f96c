// The fluorescence wizard.
#include "camera/FluoWizardDlg.h"

#include "camera/DyeChoice.h"
#include "camera/LiveDrawingSurface.h"
#include "camera/ManagerReads.h"
#include "controls/SkinBitmap.h"
#include "controls/SkinButton.h"
#include "controls/SkinSlider.h"
#include "picture/ImageManager.h"
#include "platform/cameramgr/VlxCamera.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ResourceFiles.h"
#include "platform/ui/SystemFonts.h"
#include "resources/MessageIds.h"
#include "resources/ResourceIds.h"
#include "services/Services.h"

#include <QComboBox>
#include <QLabel>

namespace {

constexpr QSize kWizardSize {885, 556};
constexpr QRect kPreview {180, 18, 687, 520};

} // namespace

CFluoWizardDlg::CFluoWizardDlg(Services& services, bool longExposureBefore, QWidget* parent)
    : QDialog(parent)
    , services_(services)
    , controls_(this)
    , machine_(camera::ReadInfo().sensorCode == 22)
    , longExposureBefore_(longExposureBefore)
{
    setObjectName(QString::number(IDD));
    setWindowTitle(QStringLiteral("Fluorescence Wizard"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    setFixedSize(kWizardSize);
    QFont face = SystemFonts::MenuFont(QStringLiteral("Arial"));
    face.setPointSize(9);
    setFont(face);
    QPalette palette = this->palette();
    palette.setBrush(QPalette::Window,
        QBrush(SkinBitmap::LoadFile(QStringLiteral("panel_small_bg.bmp")).scaled(kWizardSize)));
    setPalette(palette);
    setAutoFillBackground(true);
    // The hue names are loaded before BuildControls, which sizes the dye slider from their count.
    CImageManager::GetDyeNameList(hueNames_);
    BuildControls();

    // WM_COMMAND carries the notification code in the high word and the control id in the low
    // word; only clicks reach OnCommand.
    OnMessage(WM_COMMAND, [this](WPARAM wParam, LPARAM) -> LRESULT {
        if (((wParam >> 16) & 0xFFFF) == BN_CLICKED)
            OnCommand(int(wParam & 0xFFFF));
        return 0;
    });
    OnMessage(WM_FLUOGUIDE_DONE, [this](WPARAM w, LPARAM l) { return OnGuideDone(w, l); });
    // Dragging and releasing the dye slider both apply the dye at once, so the camera follows the
    // drag.
    for (UINT message : {WM_SKINSLIDER_DRAGGING, WM_SKINSLIDER_RELEASED})
        OnMessage(message, [this](WPARAM wParam, LPARAM) -> LRESULT {
            if (wParam == IDC_SLIDER)
                ApplyDyeFromSlider();
            return 0;
        });

    // The live picture comes here until the wizard ends.
    VlxCameraGetDrawHDC(&savedTarget_);
    // The current drawing target and area are saved before redirecting, so RestoreDrawing can put
    // them back. The new show area is the preview's own size, starting at its corner.
    VlxCameraGetDrawRect(&savedRect_);
    VlxCameraSetDrawHWnd(preview_);
    RECT area {0, 0, kPreview.width(), kPreview.height()};
    VlxCameraSetShowRect(&area);

    // The buttons come from the machine's start state, and the dye controls from the manager's
    // record.
    ShowButtons();
    LoadDyeSetting();
}

CFluoWizardDlg::~CFluoWizardDlg()
{
    // RestoreDrawing runs its work at most once, so closing through Finish or cancel and then
    // destroying the dialog restores only once.
    RestoreDrawing();
}

void CFluoWizardDlg::BuildControls()
{
    const camera::PanelControls& c = controls_;
    QLabel* guide
        = c.Label(IDC_GUIDE_TEXT, QStringLiteral("\n\nFluorescence wizard"), {5, 20, 168, 99});
    guide->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    guide->setFrameStyle(QFrame::Panel | QFrame::Sunken);

    preview_ = new CLiveDrawingSurface(this);
    preview_->setObjectName(QString::number(IDC_PREVIEW));
    preview_->setGeometry(kPreview);
    preview_->SetBackColor(Qt::black);

    // The label, the swatch and the widest colour text ("RGB(255,255,255)") share the room
    // left of the preview, each shown whole.
    c.Label(IDC_CURRENT_LABEL, QStringLiteral("Current:"), {6, 151, 45, 16});
    auto* colour = new QLabel(this);
    colour->setObjectName(QString::number(IDC_CURRENT_COLOUR));
    colour->setGeometry(52, 148, 22, 18);
    colour->setFrameStyle(QFrame::Box | QFrame::Plain);
    colour->setAutoFillBackground(true);
    currentColour_ = colour;
    c.Label(IDC_RGB_TEXT, QStringLiteral("RGB(255,255,255)"), {77, 151, 102, 16});

    auto* hueBar = new QLabel(this);
    hueBar->setPixmap(QPixmap::fromImage(SkinBitmap::Load(644)));
    hueBar->setScaledContents(true);
    hueBar->setGeometry(10, 172, 164, 10);
    CSkinSlider* slider = c.Slider(IDC_SLIDER, {10, 184}, 168, 645, 645);
    // There is one position per hue name; an empty list still gives the range 0 to 0.
    slider->SetRange(0, std::max(int(hueNames_.size()) - 1, 0));

    c.Button(IDC_DEFAULT, QStringLiteral("Default"), {30, 203, 72, 19}, ButtonBehaviour::PushButton,
        camera::kWideButtonSkin);
    c.Button(
        IDC_APPLY, QString(), {114, 206, 13, 13}, ButtonBehaviour::CheckBox, camera::kCheckSkin, 0);
    c.Label(IDC_APPLY_LABEL, QStringLiteral("Apply"), {132, 205, 34, 16});
    // Checked at the start even where it cannot be changed.
    c.Button(IDC_SPEED_UP, QString(), {58, 247, 13, 13}, ButtonBehaviour::CheckBox,
         camera::kCheckSkin, 0)
        ->SetCheck(1);
    c.Label(IDC_SPEED_UP_LABEL, QStringLiteral("Speed up"), {76, 246, 56, 16});
    c.Button(IDC_IMAGING, QStringLiteral("Imaging"), {55, 279, 72, 19}, ButtonBehaviour::PushButton,
        camera::kWideButtonSkin);
    c.Button(IDC_OPTIMIZE, QStringLiteral("Optimize"), {55, 318, 72, 19},
        ButtonBehaviour::PushButton, camera::kWideButtonSkin);
    CSkinButton* finish = c.Button(IDC_FINISH, QStringLiteral("Finish"), {55, 359, 72, 19},
        ButtonBehaviour::PushButton, camera::kWideButtonSkin);
    finish->setFocus();

    // Never shown: it turns a dye name into the setting's list index.
    dye_ = new QComboBox(this);
    dye_->setObjectName(QString::number(IDC_DYE));
    dye_->hide();
    // The items are the dye table's names in the map's order; LoadDyeSetting reads listIndex as an
    // index into them.
    DyeTableMap table;
    CImageManager::GetDyeTable(table);
    for (const auto& entry : table)
        dye_->addItem(QString::fromStdString(entry.first));
}

CSkinButton& CFluoWizardDlg::Button(int id) const
{
    // The id must name a button made by BuildControls, since the result of Find is cast and
    // dereferenced without a check.
    return *static_cast<CSkinButton*>(controls_.Find(id));
}

CSkinSlider& CFluoWizardDlg::Slider() const
{
    return *static_cast<CSkinSlider*>(controls_.Find(IDC_SLIDER));
}

QString CFluoWizardDlg::GuideText() const
{
    return static_cast<QLabel*>(controls_.Find(IDC_GUIDE_TEXT))->text();
}

QString CFluoWizardDlg::RgbText() const
{
    return static_cast<QLabel*>(controls_.Find(IDC_RGB_TEXT))->text();
}

CameraFrameSink* CFluoWizardDlg::PreviewSink() const
{
    return preview_;
}

void CFluoWizardDlg::OnCommand(int id)
{
    switch (id) {
    case IDC_IMAGING:
        OnImaging();
        break;
    case IDC_OPTIMIZE:
        OnOptimize();
        break;
    case IDC_FINISH:
        OnFinish();
        break;
    case IDC_APPLY:
        OnApply();
        break;
    case IDC_DEFAULT:
        OnDefault();
        break;
    default:
        break;
    }
}

void CFluoWizardDlg::ShowButtons()
{
    const camera::FluoGuideMachine::Buttons buttons = machine_.GetButtons();
    // Enabling comes only from the machine, so every step change has to be followed by a call
    // here.
    Button(IDC_IMAGING).setEnabled(buttons.imaging);
    Button(IDC_OPTIMIZE).setEnabled(buttons.optimize);
    controls_.Enable({IDC_SPEED_UP, IDC_SPEED_UP_LABEL}, buttons.speedUp);
}

// ---------------------------------------------------------------- the dye

void CFluoWizardDlg::ShowColour(const FluoDyeSetting& setting)
{
    QPalette palette = currentColour_->palette();
    palette.setColor(QPalette::Window, QColor(setting.red, setting.green, setting.blue));
    currentColour_->setPalette(palette);
    static_cast<QLabel*>(controls_.Find(IDC_RGB_TEXT))
        ->setText(
            QString::fromStdString(camera::RgbText(setting.red, setting.green, setting.blue)));
}

void CFluoWizardDlg::LoadDyeSetting()
{
    // The wizard's copy of the setting is replaced by the manager's record each time.
    setting_ = camera::ReadRecord().dyeSetting;
    Button(IDC_APPLY).SetCheck(setting_.apply ? 1 : 0);
    Slider().SetPos(setting_.dyeIndex);
    // A listIndex outside the combo's items leaves its selection as it was.
    if (setting_.listIndex >= 0 && setting_.listIndex < dye_->count())
        dye_->setCurrentIndex(setting_.listIndex);
    ShowColour(setting_);
}

void CFluoWizardDlg::ApplyDyeFromSlider()
{
    const int position = Slider().GetPos();
    // Positions outside the hue list, including every position when the list is empty, change
    // nothing.
    if (position < 0 || position >= int(hueNames_.size()))
        return;
    const std::string& name = hueNames_[std::size_t(position)];
    // The combo's texts are gathered so FindEntryByPrefix can look up the hue name among the dye
    // table entries. When DyeSettingFor gives no setting, the dye stays as it was.
    std::vector<std::string> entries;
    for (int i = 0; i < dye_->count(); ++i)
        entries.push_back(dye_->itemText(i).toStdString());
    DyeTableMap table;
    CImageManager::GetDyeTable(table);
    const std::optional<FluoDyeSetting> setting = camera::DyeSettingFor(table, name, setting_,
        position, camera::FindEntryByPrefix(entries, name, 0), camera::DyeColourMode::Table);
    if (!setting)
        return;
    setting_ = *setting;
    // An accepted setting goes to the camera at once and becomes the wizard's setting, which
    // OnApply later sends again.
    VlxCameraSetFluorescenceDye(&setting_);
    ShowColour(setting_);
}

void CFluoWizardDlg::OnApply()
{
    // Only the apply flag changes; the rest of the setting, as last loaded or dragged, is sent
    // with it.
    setting_.apply = Button(IDC_APPLY).GetCheck();
    VlxCameraSetFluorescenceDye(&setting_);
}

void CFluoWizardDlg::OnDefault()
{
    // After the manager's parameter reset, the record is read again so the check box, slider and
    // swatch show the result.
    VlxCameraParameterDefault(3);
    LoadDyeSetting();
}

// ---------------------------------------------------------------- the guide

void CFluoWizardDlg::OnImaging()
{
    // StartImaging reports whether the box was checked, and only then is
    // VlxCameraFluoSpeedupRes(0) sent. The buttons are disabled before the guide step is asked
    // for, so a second click cannot start another step.
    if (machine_.StartImaging(Button(IDC_SPEED_UP).GetCheck() != 0))
        VlxCameraFluoSpeedupRes(0);
    ShowButtons();
    VlxCameraFluorescenceGuide(GetSafeHwnd(), 1);
}

void CFluoWizardDlg::OnOptimize()
{
    machine_.StartOptimize();
    ShowButtons();
    VlxCameraFluorescenceGuide(GetSafeHwnd(), 2);
}

LRESULT CFluoWizardDlg::OnGuideDone(WPARAM, LPARAM)
{
    // After imaging, values are read from the camera before the guide text is built, and the
    // histogram panel reloads. After optimize, VlxCameraFluoSpeedupRes(1) comes first, matching
    // the machine turning speed-up off.
    switch (machine_.GuideDone()) {
    case camera::FluoGuideMachine::Done::AfterImaging:
        VlxCameraReadValue();
        ShowGuideText();
        ShowButtons();
        services_.HistogramPanel().LoadValues();
        break;
    case camera::FluoGuideMachine::Done::AfterOptimize:
        VlxCameraFluoSpeedupRes(1);
        VlxCameraReadValue();
        ShowGuideText();
        ShowButtons();
        break;
    case camera::FluoGuideMachine::Done::Nothing:
        break;
    }
    // Both labels are repainted in every case, including a notice that arrives before any step was
    // asked for.
    controls_.Find(IDC_GUIDE_TEXT)->update();
    controls_.Find(IDC_SPEED_UP_LABEL)->update();
    return 0;
}

void CFluoWizardDlg::ShowGuideText()
{
    const CameraCurParameter current = camera::ReadCurrent();
    // The dialog's title is the caption above the values; the current exposure is narrowed to 32
    // bits before it is formatted.
    const std::string text = camera::FluoGuideText(windowTitle().toStdString(),
        LoadString(IDS_EXPOSURE_LABEL).toStdString(), std::uint32_t(current.exposureUs),
        LoadString(IDS_GAIN_LABEL).toStdString(), current.analogGain);
    static_cast<QLabel*>(controls_.Find(IDC_GUIDE_TEXT))->setText(QString::fromStdString(text));
}

void CFluoWizardDlg::OnFinish()
{
    // VlxCameraFluoSpeedupRes(1) is sent whether or not the wizard turned speed-up on. Drawing is
    // restored before the Capture page reloads its panels and the dialog closes.
    machine_.Finish();
    VlxCameraFluoSpeedupRes(1);
    VlxCameraReadValue();
    RestoreDrawing();
    services_.CapturePage().ReloadCameraPanels();
    accept();
}

void CFluoWizardDlg::reject()
{
    // Drawing is given back in every case; the camera is touched only when a step is still
    // running.
    RestoreDrawing();
    if (machine_.StepRunning()) {
        // The step would otherwise go on changing the camera after the wizard is gone.
        VlxCameraStopFluorescenceGuide();
        if (machine_.SpeedUpOn())
            VlxCameraFluoSpeedupRes(1);
        // Long exposure is switched off again only when it was off before the wizard opened.
        if (!longExposureBefore_) {
            VlxCameraSetLongExposureState(0);
            VlxCameraReStartLongExpTime();
        }
        services_.CapturePage().ReloadCameraPanels();
    }
    QDialog::reject();
}

void CFluoWizardDlg::RestoreDrawing()
{
    // The flag makes later calls do nothing, since Finish, reject and the destructor can all reach
    // here.
    if (drawingRestored_)
        return;
    drawingRestored_ = true;
    VlxCameraSetShowRect(&savedRect_);
    VlxCameraSetDrawHDC(savedTarget_);
}
