// The measurement tool bar.
#include "measuring/MeasureToolDlg.h"

#include "controls/SkinBitmap.h"
#include "controls/SkinButton.h"
#include "measuring/DialogUnits.h"
#include "measuring/MeasureToolTable.h"
#include "picture/ImageManager.h"
#include "platform/cameramgr/VlxCamera.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ResourceFiles.h"
#include "resources/ResourceIds.h"
#include "services/Services.h"

#include <QKeyEvent>
#include <QPainter>

using measuring::ButtonAction;
using measuring::MeasureButtons;

namespace {

// Reads the camera manager's parameter record into a local struct and treats any nonzero stopped
// field as stopped. This is the bar's default camera query, and UpdateToolStates calls it again on
// every run rather than caching the answer.
bool ReadCameraStopped()
{
    CameraMgrParameter record;
    VlxCameraGetMgrParameter(&record);
    return record.stopped != 0;
}

// The engine's selector of a tool button's code.
BOOL SelectByCode(CImageManager& engine, int code)
{
    // The codes come from the table's toolCode column, so the Line row's 2 selects the line tool.
    // Any code not listed here falls through to the default tool.
    switch (code) {
    case 2:
        return engine.SelectLineTool();
    case 3:
        return engine.SelectRectangleTool();
    case 4:
        return engine.SelectTwoPointCircleTool();
    case 5:
        return engine.SelectThreePointCircleTool();
    case 6:
        return engine.SelectPolygonTool();
    case 7:
        return engine.SelectAngleTool();
    case 8:
        return engine.SelectCountTool();
    case 9:
        return engine.SelectAnnotateTool();
    case 15:
        return engine.SelectDeleteTool();
    case 18:
        return engine.SelectArcTool();
    case 20:
        return engine.SelectParallelTool();
    case 21:
        return engine.SelectDiameterCircleTool();
    case 22:
        return engine.SelectConcentricCircleTool();
    case 23:
        return engine.SelectPerpendicularTool();
    case 24:
        return engine.SelectPolylineTool();
    default:
        return engine.SelectDefaultTool();
    }
}

// The tool code of the delete button. OnToolButton skips EnsureLayers for this code only, so a
// click on delete neither creates nor selects a drawing layer.
constexpr int kDeleteToolCode = 15;

} // namespace

// With a parent the bar is a tool window over it; without one it is a top-level window. The camera
// query starts as ReadCameraStopped and can be swapped through SetCameraStoppedQuery.
CMeasureToolDlg::CMeasureToolDlg(CImageManager& engine, Services& services, QWidget* parent)
    : CPanelBase(parent, parent ? Qt::Tool : Qt::Window)
    , engine_(engine)
    , services_(services)
    , cameraStopped_(ReadCameraStopped)
{
    setObjectName(QString::number(IDD));
    setWindowTitle(QString());
    // The fixed size is the table's extent in dialog units, 72 by 189, converted to pixels.
    setFixedSize(
        measuring::DluX(measuring::kToolBarWidth), measuring::DluY(measuring::kToolBarHeight));

    // Buttons are made in table order, so buttons_[i], checks_[i] and MeasureButtons()[i] describe
    // the same button, and ButtonIndexForId gives that shared index for a control id.
    for (int i = 0; i < measuring::kMeasureButtonCount; ++i) {
        const measuring::MeasureButton& row = MeasureButtons()[std::size_t(i)];
        auto* button = new CSkinButton(this,
            row.kind == measuring::ButtonKind::Check ? ButtonBehaviour::CheckBox
                                                     : ButtonBehaviour::PushButton);
        button->SetDlgCtrlID(row.id);
        button->setObjectName(QString::number(row.id));
        button->setGeometry(
            measuring::DluRect(row.x, row.y, measuring::kButtonWidth, measuring::kButtonHeight));
        // These are the table's normal, pressed, hover and disabled skin ids for the row.
        button->SetBitmaps(
            row.bitmaps[0], row.bitmaps[1], row.bitmaps[2], row.bitmaps[3], 0, 0, 0, 0, 4);
        button->SetTooltipText(LoadString(row.tooltip));
        buttons_[std::size_t(i)] = button;
    }
    // Every check starts clear but Lock: a tool is kept after one use.
    checks_[std::size_t(*measuring::ButtonIndexForId(1026))] = 1;
    // Pushes the starting checks to the buttons. Only check buttons are written; push buttons keep
    // no check.
    WriteChecks();

    // The high word of wParam is the notification code and the low word the control id. For
    // example, wParam 0x000004CB is BN_CLICKED (0) from id 1227, the Line button. Other
    // notifications are dropped.
    OnMessage(WM_COMMAND, [this](WPARAM wParam, LPARAM) -> LRESULT {
        if (((wParam >> 16) & 0xFFFF) == BN_CLICKED)
            OnButton(int(wParam & 0xFFFF));
        return 0;
    });
}

CMeasureToolDlg::~CMeasureToolDlg() = default;

CSkinButton* CMeasureToolDlg::Button(int id) const
{
    const auto index = measuring::ButtonIndexForId(id);
    // An id that is not in the table gives nullptr, so callers must test the result.
    return index ? buttons_[std::size_t(*index)] : nullptr;
}

int CMeasureToolDlg::CheckState(int id) const
{
    const auto index = measuring::ButtonIndexForId(id);
    // An unknown id reads as 0. Push buttons also read 0, because checks_ starts zeroed and
    // ReadChecks never fills their rows.
    return index ? checks_[std::size_t(*index)] : 0;
}

// The clicked button has already taken its new check, so each handler calls this first to copy the
// check buttons' states into checks_ before reading them.
void CMeasureToolDlg::ReadChecks()
{
    for (int i = 0; i < measuring::kMeasureButtonCount; ++i)
        if (MeasureButtons()[std::size_t(i)].kind == measuring::ButtonKind::Check)
            checks_[std::size_t(i)] = buttons_[std::size_t(i)]->GetCheck();
}

void CMeasureToolDlg::WriteChecks()
{
    for (int i = 0; i < measuring::kMeasureButtonCount; ++i)
        if (MeasureButtons()[std::size_t(i)].kind == measuring::ButtonKind::Check)
            buttons_[std::size_t(i)]->SetCheck(checks_[std::size_t(i)]);
}

int CMeasureToolDlg::DocumentMode()
{
    return services_.Document().GetToolMode();
}

void CMeasureToolDlg::OnButton(int id)
{
    // Control ids that are not in the table are ignored.
    const auto index = measuring::ButtonIndexForId(id);
    if (!index)
        return;
    const measuring::MeasureButton& row = MeasureButtons()[std::size_t(*index)];
    const std::size_t k = std::size_t(*index);
    // Most actions act only when a picture is loaded. Ruler acts without one, and the tool,
    // select, layer and clear-all paths make their own checks.
    const bool picture = engine_.HasImage() != 0;
    switch (row.action) {
    case ButtonAction::Tool:
        OnToolButton(*index);
        break;
    case ButtonAction::Select:
        OnSelect(*index);
        break;
    case ButtonAction::Decimal:
        if (picture) {
            engine_.SelectDecimalTool();
            engine_.InvalidateMeasureWnd();
        }
        break;
    case ButtonAction::Calibrate:
        if (picture)
            engine_.OpenCalibrate();
        break;
    case ButtonAction::CalibrateTable:
        if (picture) {
            engine_.OpenCalibrateTable();
            engine_.InvalidateMeasureWnd();
        }
        break;
    case ButtonAction::MeasurementsList:
        if (picture)
            engine_.OpenMeasurementsList();
        break;
    // The new check of the scale-line button becomes the engine's scale-line state. The tool
    // checks are then rebuilt from the engine's current item.
    case ButtonAction::ScaleLine:
        ReadChecks();
        if (picture) {
            engine_.ShowScaleLine(checks_[k]);
            SyncToolChecks();
            engine_.InvalidateMeasureWnd();
        }
        break;
    // The new check of the lock button is passed to the engine as its keep-item option.
    case ButtonAction::Lock:
        ReadChecks();
        if (picture)
            engine_.SetKeepItem(checks_[k]);
        break;
    case ButtonAction::Ruler:
        ReadChecks();
        engine_.SetRulerVisible(checks_[k]);
        engine_.InvalidateMeasureWnd();
        break;
    case ButtonAction::Layer:
        OnLayer();
        break;
    case ButtonAction::ClearAll:
        OnClearAll();
        break;
    }
}

// The document is put in measure mode before the selection, so SyncToolChecks ticks from the
// engine's item. If the engine then reports item 1, ButtonToTick picks row 10 (Line) and every
// other item button is cleared.
void CMeasureToolDlg::OnToolButton(int index)
{
    ReadChecks();
    const measuring::MeasureButton& row = MeasureButtons()[std::size_t(index)];
    services_.Document().SetToolMode(IHarrowbyDoc::kToolMeasure);
    // A second click unticks the button: back to the tool that measures nothing.
    if (engine_.HasImage() && checks_[std::size_t(index)])
        SelectByCode(engine_, row.toolCode);
    else
        engine_.SelectDefaultTool();
    SyncToolChecks();
    // Every tool except delete makes sure a drawing layer exists and is current before use.
    if (row.toolCode != kDeleteToolCode)
        services_.LayerPanel().EnsureLayers();
}

// When ticked, the document enters measure mode with the default tool and the checks are
// re-synced. When unticked, it goes to pan mode and the checks stay as the click left them.
void CMeasureToolDlg::OnSelect(int index)
{
    ReadChecks();
    const bool ticked = checks_[std::size_t(index)] != 0;
    services_.Document().SetToolMode(ticked ? IHarrowbyDoc::kToolMeasure : IHarrowbyDoc::kToolPan);
    if (ticked && engine_.HasImage()) {
        engine_.SelectDefaultTool();
        SyncToolChecks();
    }
}

// The list is refreshed before the panel is shown, so it matches the library at that moment.
void CMeasureToolDlg::OnLayer()
{
    ILayerDlg& layers = services_.LayerPanel();
    layers.RefreshLayerList();
    QWidget* panel = layers.GetWidget();
    if (!panel)
        return;
    // Window corners, frames included, when both float as windows.
    const QPoint corner = isWindow() ? pos() : mapToGlobal(QPoint(0, 0));
    // A panel that is a child widget needs the bar's screen corner turned into its parent's
    // coordinates. A floating panel takes the corner as it is.
    panel->move(panel->isWindow() ? corner : panel->parentWidget()->mapFromGlobal(corner));
    panel->show();
    panel->raise();
}

// Only an explicit No stops the clear. The message box offers only Yes and No.
void CMeasureToolDlg::OnClearAll()
{
    if (CaptionedMessageBox(IDS_ASK_DELETE_MEASUREMENTS, IDS_ATTENTION, MB_YESNO | MB_ICONQUESTION)
        == IDNO)
        return;
    engine_.ClearAllMeasurements();
    // After the clear, the tool checks are rebuilt from the engine's item, and the layer list is
    // reloaded from the library.
    services_.MeasureToolBar().SyncToolChecks();
    services_.LayerPanel().RefreshLayerList();
    engine_.InvalidateMeasureWnd();
}

void CMeasureToolDlg::SyncToolChecks()
{
    // Only rows with itemCode of 0 or more are touched, so the Scale line, Lock and Ruler checks
    // keep their state. Outside measure mode ButtonToTick gives none, and every item button is
    // cleared.
    const unsigned item = engine_.GetCurSelItem();
    const auto tick = measuring::ButtonToTick(item, DocumentMode() == IHarrowbyDoc::kToolMeasure);
    for (int i = 0; i < measuring::kMeasureButtonCount; ++i)
        if (MeasureButtons()[std::size_t(i)].itemCode >= 0)
            checks_[std::size_t(i)] = tick && *tick == i ? 1 : 0;
    WriteChecks();
}

void CMeasureToolDlg::UpdateToolStates()
{
    // The tools are disabled only for window mode 0 with the camera stopped. For example, (0,
    // stopped) disables every button, while (0, running) or (1, stopped) enables them.
    if (measuring::ToolsEnabled(engine_.GetMeasureWndMode(), cameraStopped_()))
        EnableAllTools();
    else
        DisableAllTools();
}

void CMeasureToolDlg::SetAllEnabled(bool enabled)
{
    // All 25 buttons change together, Layer and Clear All included.
    for (CSkinButton* button : buttons_)
        button->setEnabled(enabled);
    update();
}

void CMeasureToolDlg::EnableAllTools()
{
    SetAllEnabled(true);
}

void CMeasureToolDlg::DisableAllTools()
{
    SetAllEnabled(false);
}

// The engine goes back to no measurements, scale line off and keep-item on.
void CMeasureToolDlg::ResetTools()
{
    engine_.ClearAllMeasurements();
    engine_.ShowScaleLine(0);
    engine_.SetKeepItem(1);
    // The checks then mirror that state: Lock is ticked, and Scale line and every item button are
    // cleared. Ruler keeps its check, because its action is Ruler and its itemCode is -1.
    for (int i = 0; i < measuring::kMeasureButtonCount; ++i) {
        const measuring::MeasureButton& row = MeasureButtons()[std::size_t(i)];
        if (row.action == ButtonAction::Lock)
            checks_[std::size_t(i)] = 1;
        else if (row.action == ButtonAction::ScaleLine || row.itemCode >= 0)
            checks_[std::size_t(i)] = 0;
    }
    WriteChecks();
}
