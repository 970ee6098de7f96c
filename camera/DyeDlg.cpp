// The fluorescence dye panel.
#include "camera/DyeDlg.h"

#include "camera/ManagerReads.h"
#include "controls/SkinBitmap.h"
#include "controls/SkinButton.h"
#include "controls/SkinComboBox.h"
#include "controls/SkinSlider.h"
#include "picture/ImageManager.h"
#include "platform/cameramgr/VlxCamera.h"
#include "platform/ui/Messages.h"
#include "platform/ui/SystemFonts.h"
#include "resources/MessageIds.h"
#include "services/Services.h"

#include <QLabel>
#include <QMouseEvent>

namespace {

// The panel's fixed size in pixels; every control below is placed at absolute coordinates inside
// it.
constexpr QSize kPanelSize {196, 188};
constexpr camera::ButtonSkin kComboSkin {624, 625, 627, 626};

// Unpacks a colour held with red in the lowest byte, green in the next and blue in the third,
// ignoring the top byte: 0x00FF8000 gives red 0, green 128, blue 255.
QColor ColourOf(std::uint32_t bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

// A flat field of colour with a sunken frame, as the swatches and the current colour show.
QWidget* MakeColourField(QWidget* parent, int id, QRect place, const QColor& colour)
{
    // The id is stored only as the widget's decimal object name, the same form the panel and its
    // other controls use.
    auto* field = new QLabel(parent);
    field->setObjectName(QString::number(id));
    field->setGeometry(place);
    field->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Without auto-fill a QLabel paints no background, so the Window colour set below would not
    // show and the parent's skin would show through.
    field->setAutoFillBackground(true);
    QPalette palette = field->palette();
    palette.setColor(QPalette::Window, colour);
    field->setPalette(palette);
    // The panel takes the presses, testing the swatches in their fixed order.
    field->setAttribute(Qt::WA_TransparentForMouseEvents);
    return field;
}

} // namespace

// The order matters: hueNames_ must be filled before BuildControls sizes the slider from it, and
// LoadDyeSetting runs last so the manager's stored dye replaces the defaults set here.
CDyeDlg::CDyeDlg(Services& services, QWidget* parent)
    : CSkinnedPanel(QStringLiteral("panel_small_bg.bmp"), parent)
    , services_(services)
    , controls_(this)
{
    setObjectName(QString::number(IDD));
    resize(kPanelSize);
    QFont face = SystemFonts::MenuFont(QStringLiteral("Arial"));
    face.setPointSize(8);
    setFont(face);
    // These values hold only until LoadDyeSetting copies the manager's record over the whole
    // setting.
    setting_.apply = 0;
    setting_.excitationNm = 550;
    setting_.emissionNm = 550;
    setting_.red = setting_.green = setting_.blue = 255;
    CImageManager::GetDyeNameList(hueNames_);
    BuildControls();

    // The high word of wParam is the notification code and the low word the control id; only
    // clicks on Apply or Default are acted on, and every other command is swallowed.
    OnMessage(WM_COMMAND, [this](WPARAM wParam, LPARAM) -> LRESULT {
        if (((wParam >> 16) & 0xFFFF) != BN_CLICKED)
            return 0;
        if ((wParam & 0xFFFF) == IDC_APPLY)
            OnApply();
        else if ((wParam & 0xFFFF) == IDC_DEFAULT)
            OnDefault();
        return 0;
    });
    OnMessage(WM_COMBO_SELCHANGED, [this](WPARAM wParam, LPARAM) -> LRESULT {
        if (wParam == IDC_DYE)
            OnDyeSelected();
        return 0;
    });
    // Dragging and release share one handler, so the dye follows the slider live; OnSliderChanged
    // returns early when the name is already selected, so repeated messages at one position send
    // nothing.
    for (UINT message : {WM_SKINSLIDER_DRAGGING, WM_SKINSLIDER_RELEASED})
        OnMessage(message, [this](WPARAM wParam, LPARAM) -> LRESULT {
            if (wParam == IDC_SLIDER)
                OnSliderChanged();
            return 0;
        });

    // Enablement comes from the manager's record before the stored dye is loaded and sent to the
    // camera.
    UpdateEnableState();
    LoadDyeSetting();
    services_.BindDyePanel(this);
}

CDyeDlg::~CDyeDlg()
{
    // The binding is cleared only if the services still point at this panel, so a panel bound
    // later keeps its binding.
    if (&services_.DyePanel() == static_cast<IDyeDlg*>(this))
        services_.BindDyePanel(nullptr);
}

void CDyeDlg::BuildControls()
{
    const camera::PanelControls& c = controls_;
    auto* hueBar = new QLabel(this);
    hueBar->setPixmap(QPixmap::fromImage(SkinBitmap::Load(644)));
    hueBar->setGeometry(3, 10, 190, 12);
    hueBar->setScaledContents(true);
    CSkinSlider* slider = c.Slider(IDC_SLIDER, {2, 24}, 192, 645, 645);
    // Positions index hueNames_ directly; with an empty list the range stays 0..0 rather than
    // 0..-1, and OnSliderChanged ignores the position.
    slider->SetRange(0, std::max(int(hueNames_.size()) - 1, 0));

    for (std::size_t i = 0; i < camera::DyeSwatches().size(); ++i) {
        const camera::DyeSwatch& swatch = camera::DyeSwatches()[i];
        // The swatches stand left to right by id.
        const int column = swatch.id - IDC_SWATCH_FIRST;
        MakeColourField(this, swatch.id, {12 + 24 * column, 48, 22, 24}, ColourOf(swatch.colour));
    }
    c.Label(IDC_CURRENT_LABEL, QStringLiteral("Current:"), {15, 86, 44, 16});
    // Starts in current_'s initial white until ShowColour repaints it.
    currentSwatch_ = MakeColourField(this, IDC_CURRENT_COLOUR, {63, 84, 27, 18}, current_);
    // This text only matches the initial white; ShowColour replaces it on the first applied dye.
    c.Label(IDC_RGB_TEXT, QStringLiteral("RGB(255,255,255)"), {98, 86, 96, 16});
    c.Label(IDC_DYE_TYPE_LABEL, QStringLiteral("Dye Type:"), {15, 112, 60, 16});

    dye_ = new CSkinComboBox(this);
    dye_->SetDlgCtrlID(IDC_DYE);
    dye_->setObjectName(QString::number(IDC_DYE));
    dye_->SetBitmaps(kComboSkin.normal, kComboSkin.pressed, kComboSkin.hover, kComboSkin.disabled);
    dye_->SetTextLimit(kNameLimit);
    dye_->setGeometry(15, 132, 165, 20);
    DyeTableMap table;
    CImageManager::GetDyeTable(table);
    // Signals are blocked while filling, so adding entries raises no selection-change notice
    // before the stored dye is loaded.
    dye_->blockSignals(true);
    // Entries keep the table's own iteration order, which is the order FindEntryByPrefix searches.
    for (const auto& entry : table)
        dye_->addItem(QString::fromStdString(entry.first));
    dye_->blockSignals(false);

    c.Button(IDC_DEFAULT, QStringLiteral("Default"), {28, 162, 69, 19}, ButtonBehaviour::PushButton,
        camera::kSmallButtonSkin);
    // The check box has no caption; the Apply label placed just right of it carries the text.
    c.Button(
        IDC_APPLY, QString(), {118, 165, 13, 13}, ButtonBehaviour::CheckBox, camera::kCheckSkin, 0);
    c.Label(IDC_APPLY_LABEL, QStringLiteral("Apply"), {136, 164, 40, 16});
}

CSkinButton& CDyeDlg::Button(int id) const
{
    // The id must name an existing CSkinButton: the result of Find is cast and dereferenced
    // without a check.
    return *static_cast<CSkinButton*>(controls_.Find(id));
}

CSkinSlider& CDyeDlg::Slider() const
{
    return *static_cast<CSkinSlider*>(controls_.Find(IDC_SLIDER));
}

QString CDyeDlg::RgbText() const
{
    return static_cast<QLabel*>(controls_.Find(IDC_RGB_TEXT))->text();
}

// Copies the combo's texts in list order so the prefix search can work on plain strings.
std::vector<std::string> CDyeDlg::Entries() const
{
    std::vector<std::string> entries;
    entries.reserve(std::size_t(dye_->count()));
    for (int i = 0; i < dye_->count(); ++i)
        entries.push_back(dye_->itemText(i).toStdString());
    return entries;
}

void CDyeDlg::SelectDyeEntry(const std::string& name)
{
    // Searching starts at entry 0 and takes the first prefix match; with no match (-1) the current
    // selection stays.
    const int entry = camera::FindEntryByPrefix(Entries(), name, 0);
    if (entry >= 0)
        dye_->setCurrentIndex(entry);
}

// ---------------------------------------------------------------- reload

void CDyeDlg::UpdateEnableState()
{
    // A single flag from the manager's record covers all these controls; the swatches and the
    // current colour field are not in the list.
    const bool enabled = camera::DyeControlsEnabled(camera::ReadRecord());
    controls_.Enable({IDC_DYE, IDC_SLIDER, IDC_RGB_TEXT, IDC_DYE_TYPE_LABEL, IDC_CURRENT_LABEL,
                         IDC_DEFAULT, IDC_APPLY, IDC_APPLY_LABEL},
        enabled);
    update();
}

void CDyeDlg::LoadDyeSetting()
{
    // The whole setting comes from the manager; its list index is applied only when it falls
    // within the combo's entries.
    setting_ = camera::ReadRecord().dyeSetting;
    Button(IDC_APPLY).SetCheck(setting_.apply ? 1 : 0);
    Slider().SetPos(setting_.dyeIndex);
    if (setting_.listIndex >= 0 && setting_.listIndex < dye_->count())
        dye_->setCurrentIndex(setting_.listIndex);
    // Loading also derives the dye again and sends it to the camera.
    ApplyDye(camera::DyeColourMode::Table);
    update();
}

void CDyeDlg::ApplyDye(camera::DyeColourMode mode)
{
    // The table is read afresh on each call, so a change in the manager's dye table is seen at
    // once.
    DyeTableMap table;
    CImageManager::GetDyeTable(table);
    // With no selection, or a name the table lacks, there is no dye to send.
    if (dye_->currentIndex() < 0)
        return;
    // The result depends on the selected name and index, the slider position, the previous setting
    // and the mode; an empty result leaves setting_ and the camera untouched.
    const std::optional<FluoDyeSetting> setting = camera::DyeSettingFor(table,
        dye_->currentText().toStdString(), setting_, Slider().GetPos(), dye_->currentIndex(), mode);
    if (!setting)
        return;
    setting_ = *setting;
    // setting_ itself is handed to the manager, so what is sent and what Setting() reports are the
    // same record.
    VlxCameraSetFluorescenceDye(&setting_);
    ShowColour(setting_.red, setting_.green, setting_.blue);
}

void CDyeDlg::ShowColour(int red, int green, int blue)
{
    // Kept so CurrentColour reports what the field shows.
    current_ = QColor(red, green, blue);
    QPalette palette = currentSwatch_->palette();
    palette.setColor(QPalette::Window, current_);
    currentSwatch_->setPalette(palette);
    static_cast<QLabel*>(controls_.Find(IDC_RGB_TEXT))
        ->setText(QString::fromStdString(camera::RgbText(red, green, blue)));
}

// ---------------------------------------------------------------- handlers

void CDyeDlg::OnDyeSelected()
{
    // The slider is moved to the chosen dye's place among the hues when it has one; otherwise it
    // stays where it was.
    DyeTableMap table;
    CImageManager::GetDyeTable(table);
    if (std::optional<int> position
        = camera::SliderPositionForDye(table, hueNames_, dye_->currentText().toStdString()))
        Slider().SetPos(*position);
    ApplyDye(camera::DyeColourMode::Table);
}

void CDyeDlg::OnSliderChanged()
{
    const int position = Slider().GetPos();
    // Guards the index into hueNames_, including the empty list, where the range is 0..0.
    if (position < 0 || position >= int(hueNames_.size()))
        return;
    const std::string& name = hueNames_[std::size_t(position)];
    // Prevents resending the same dye while a drag stays on one position.
    if (dye_->currentText().toStdString() == name)
        return;
    // If no combo entry starts with this name, the old selection stays and ApplyDye works from it.
    SelectDyeEntry(name);
    ApplyDye(camera::DyeColourMode::Table);
}

bool CDyeDlg::OnSwatchPress(QPoint point)
{
    // Swatches are tested in DyeSwatches order and the first field containing the point wins; the
    // fields ignore the mouse, so every press reaches the panel.
    for (const camera::DyeSwatch& swatch : camera::DyeSwatches()) {
        QWidget* field = controls_.Find(swatch.id);
        // Field geometry is in panel coordinates, the same as the press point.
        if (!field || !field->geometry().contains(point))
            continue;
        SelectDyeEntry(swatch.dye);
        // The slider's place comes from the dye's own place in the hue list.
        if (std::optional<int> position = camera::HuePosition(hueNames_, swatch.dye))
            Slider().SetPos(*position);
        // Unlike the combo and slider, which always use the table mode, a swatch applies its
        // colour in its own mode.
        ApplyDye(swatch.mode);
        dye_->update();
        return true;
    }
    return false;
}

void CDyeDlg::mousePressEvent(QMouseEvent* event)
{
    // Only left presses test the swatches; every press still goes to the base panel.
    if (event->button() == Qt::LeftButton)
        OnSwatchPress(event->position().toPoint());
    CSkinnedPanel::mousePressEvent(event);
}

void CDyeDlg::OnApply()
{
    // The check has already toggled by the time the click arrives, so the new state is read; the
    // rest of setting_ is sent again unchanged.
    setting_.apply = Button(IDC_APPLY).GetCheck();
    VlxCameraSetFluorescenceDye(&setting_);
}

void CDyeDlg::OnDefault()
{
    // LoadDyeSetting then reads the restored record back, so the controls and the camera match the
    // manager.
    VlxCameraParameterDefault(3);
    LoadDyeSetting();
}
