// The parameter groups panel.
#include "camera/ParamGroupDlg.h"

#include "camera/BlackBackground.h"
#include "camera/ManagerReads.h"
#include "camera/ParamGroupRules.h"
#include "controls/SkinButton.h"
#include "controls/SkinComboBox.h"
#include "picture/ImageManager.h"
#include "platform/cameramgr/ParameterGroupStore.h"
#include "platform/cameramgr/VlxCamera.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ResourceFiles.h"
#include "platform/ui/SystemFonts.h"
#include "resources/ResourceIds.h"
#include "services/Services.h"

#include <QCompleter>
#include <QFile>
#include <QLineEdit>
#include <QStringListModel>

#include <utility>
#include <vector>

namespace {

constexpr QSize kPanelSize {196, 72};
constexpr camera::ButtonSkin kComboSkin {303, 300, 302, 301};

} // namespace

CParamGroupDlg::CParamGroupDlg(CImageManager& engine, Services& services, QWidget* parent)
    : CSkinnedPanel(QStringLiteral("panel_small_bg.bmp"), parent)
    , engine_(engine)
    , services_(services)
    , controls_(this)
{
    setObjectName(QString::number(IDD));
    resize(kPanelSize);
    QFont face = SystemFonts::MenuFont(QStringLiteral("Arial"));
    face.setPointSize(8);
    setFont(face);
    BuildControls();

    OnMessage(WM_COMMAND, [this](WPARAM wParam, LPARAM) -> LRESULT {
        if (((wParam >> 16) & 0xFFFF) == BN_CLICKED)
            OnCommand(int(wParam & 0xFFFF));
        return 0;
    });

    UpdateControls();
    RefillGroups();
    services_.BindParamGroupPanel(this);
}

CParamGroupDlg::~CParamGroupDlg()
{
    if (&services_.ParamGroupPanel() == static_cast<IParamGroupDlg*>(this))
        services_.BindParamGroupPanel(nullptr);
}

void CParamGroupDlg::BuildControls()
{
    const camera::PanelControls& c = controls_;
    groups_ = new CSkinComboBox(this);
    groups_->SetDlgCtrlID(IDC_GROUPS);
    groups_->setObjectName(QString::number(IDC_GROUPS));
    // A name is typed into the combo's edit part or chosen from the list.
    groups_->setEditable(true);
    groups_->setInsertPolicy(QComboBox::NoInsert);
    // The name typed is the name used, and nothing is put in its place. Qt's completer
    // would: inline while typing ("Da" becoming "Day", which Save then overwrites and
    // Delete deletes), and, matching regardless of letter case, when the focus leaves
    // ("day" becoming "Day"). Its popup would not, but it takes the next click, so the
    // press of Save that follows the typing would be lost. So the field completes nothing:
    // the completer is kept, case-sensitive, because the combo box's own look-up of the
    // typed text when the focus leaves follows its letter case, and it gets no names to
    // complete (the list still offers every group).
    QCompleter* completer = groups_->completer();
    completer->setCaseSensitivity(Qt::CaseSensitive);
    completer->setModel(new QStringListModel(completer));
    groups_->SetBitmaps(
        kComboSkin.normal, kComboSkin.pressed, kComboSkin.hover, kComboSkin.disabled);
    groups_->SetDrawText(0);
    groups_->setGeometry(12, 10, 172, 20);

    c.Button(IDC_SAVE, QStringLiteral("Save"), {12, 42, 52, 19}, ButtonBehaviour::PushButton,
        camera::kSmallButtonSkin);
    c.Button(IDC_LOAD, QStringLiteral("Load"), {72, 42, 52, 19}, ButtonBehaviour::PushButton,
        camera::kSmallButtonSkin);
    c.Button(IDC_DELETE, QStringLiteral("Delete"), {132, 42, 52, 19}, ButtonBehaviour::PushButton,
        camera::kSmallButtonSkin);
    c.Button(IDC_BACKGROUND, QStringLiteral("B.Ground"), {12, 42, 52, 19},
         ButtonBehaviour::PushButton, camera::kSmallButtonSkin)
        ->hide();
    c.Button(IDC_FULL_SCREEN, QStringLiteral("Full Scr."), {72, 42, 52, 19},
         ButtonBehaviour::PushButton, camera::kSmallButtonSkin)
        ->hide();
}

CSkinButton& CParamGroupDlg::Button(int id) const
{
    return *static_cast<CSkinButton*>(controls_.Find(id));
}

void CParamGroupDlg::OnCommand(int id)
{
    switch (id) {
    case IDC_SAVE:
        OnSave();
        break;
    case IDC_LOAD:
        OnLoad();
        break;
    case IDC_DELETE:
        OnDelete();
        break;
    case IDC_BACKGROUND:
        ToggleBlackBackground();
        break;
    case IDC_FULL_SCREEN:
        services_.LiveVideo().ToggleFullScreen();
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- reload

void CParamGroupDlg::UpdateControls()
{
    const bool running = camera::IsRunning(camera::ReadRecord());
    controls_.Enable({IDC_SAVE, IDC_LOAD, IDC_GROUPS, IDC_DELETE}, running);
    update();
}

void CParamGroupDlg::RefillGroups()
{
    const CameraCurParameter current = camera::ReadCurrent();
    const CameraMgrParameter record = camera::ReadRecord();
    // Filling the list is not the operator's choice: no selection notice.
    groups_->blockSignals(true);
    groups_->clear();
    // Delete acts only on a running camera, as Save and Load do.
    Button(IDC_DELETE).setEnabled(record.groupCount != 0 && camera::IsRunning(record));
    const int count = std::min(int(record.groupCount), int(record.groupNames.size()));
    for (int i = 0; i < count; ++i)
        groups_->addItem(QString::fromStdString(record.groupNames[std::size_t(i)]));
    groups_->setCurrentIndex(camera::SelectedGroup(record.groupIds, count, current.groupId));
    if (groups_->currentIndex() < 0)
        groups_->setEditText(QString());
    groups_->blockSignals(false);
    groups_->update();
    TellGroupFileNoticesLater();
}

bool CParamGroupDlg::TellGroupFileNotices()
{
    std::vector<GroupFileNotice> notices;
    VlxCameraTakeGroupFileNotices(&notices);
    bool told[2] = {false, false};
    for (const GroupFileNotice& notice : notices) {
        const bool notSaved = notice.kind == GroupFileNotice::Kind::NotSaved;
        if (std::exchange(told[notSaved], true))
            continue;
        const QString file = QFile::decodeName(QByteArray::fromStdString(notice.file.string()));
        AfxMessageBox(
            LoadString(notSaved ? IDS_GROUPS_NOT_SAVED : IDS_GROUPS_FILE_UNREADABLE).arg(file),
            MB_OK | MB_ICONWARNING);
    }
    return told[1];
}

void CParamGroupDlg::TellGroupFileNoticesLater()
{
    QMetaObject::invokeMethod(
        this, [this] { TellGroupFileNotices(); }, Qt::QueuedConnection);
}

// ---------------------------------------------------------------- handlers

std::string CParamGroupDlg::TypedName() const
{
    const std::string name = groups_->currentText().toStdString();
    if (name.empty())
        AfxMessageBox(IDS_GROUP_NAME_EMPTY, MB_OK);
    return name;
}

bool CParamGroupDlg::Running()
{
    if (camera::IsRunning(camera::ReadRecord()))
        return true;
    UpdateControls();
    RefillGroups();
    return false;
}

void CParamGroupDlg::OnSave()
{
    std::string name = TypedName();
    if (name.empty() || !Running())
        return;
    const CameraMgrParameter record = camera::ReadRecord();
    int index = camera::FindGroup(record.groupNames, record.groupCount, name);
    if (index >= 0) {
        VlxCameraSetParamterTeamName(index, &name);
    } else {
        if (record.groupCount >= camera::GroupLimit(record.modelCode)) {
            AfxMessageBox(IDS_GROUP_FULL, MB_OK);
            return;
        }
        VlxCameraAddParamterTeam(&name);
        const CameraMgrParameter after = camera::ReadRecord();
        // Taking the last group after a refused add would save over somebody's group.
        if (after.groupCount <= record.groupCount) {
            AfxMessageBox(IDS_GROUP_ADD_REFUSED, MB_OK);
            UpdateControls();
            RefillGroups();
            return;
        }
        index = after.groupCount - 1;
    }
    VlxCameraSaveParamterTeam(index);
    VlxCameraParameterApply();
    VlxCameraReadParamterTeam(index);
    CaptureConfig config;
    if (services_.CaptureSave().GetCaptureConfig(config))
        VlxCameraSetCameraCaptureConfig(&config);
    UpdateControls();
    RefillGroups();
    // Saved in the camera either way; a file that could not be written says so instead.
    if (!TellGroupFileNotices())
        AfxMessageBox(IDS_GROUP_SAVED, MB_OK);
}

void CParamGroupDlg::OnLoad()
{
    const std::string name = TypedName();
    if (name.empty() || !Running())
        return;
    const CameraMgrParameter record = camera::ReadRecord();
    const int index = camera::FindGroup(record.groupNames, record.groupCount, name);
    if (index < 0) {
        AfxMessageBox(IDS_GROUP_NOT_FOUND_LOAD, MB_OK);
        return;
    }
    VlxCameraReadParamterTeam(index);
    ICapturePageDlg& page = services_.CapturePage();
    page.LayoutPanels();
    page.ReloadCameraPanels();
    // A group may carry the cooled camera's settings: its temperature is worth seeing.
    page.ExpandSection(5);
    services_.LiveToolBar().UpdateFlipChecks();
}

void CParamGroupDlg::OnDelete()
{
    const std::string name = TypedName();
    if (name.empty() || !Running())
        return;
    const CameraMgrParameter record = camera::ReadRecord();
    const int index = camera::FindGroup(record.groupNames, record.groupCount, name);
    if (index < 0) {
        AfxMessageBox(IDS_GROUP_NOT_FOUND_DELETE, MB_OK);
        return;
    }
    VlxCameraDelParamterTeam(index);
    UpdateControls();
    RefillGroups();
    TellGroupFileNotices();
}

BOOL CParamGroupDlg::ToggleBlackBackground()
{
    return camera::ToggleBlackBackground(services_, engine_, blackBackground_);
}
