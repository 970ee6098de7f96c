// The "Parameter" panel of the Capture page: named sets of camera settings kept by the
// camera manager. Save stores the current settings under the typed or chosen name (a new
// group when no group has exactly that name), Load brings a group back and makes every
// camera panel re-read the camera, Delete removes one.
//
// Made by the Capture page as the panel of its parameter section (a child of the
// section's header, which owns it); it binds itself as the services' parameter groups
// panel at once and unbinds when it dies. Its black-background flag is the one the live
// toolbar's Black Ground toggles. It tells the user when the manager's file of groups is
// damaged or cannot be written. UI thread only.
#pragma once

#include "camera/PanelControls.h"
#include "camera/SkinnedPanel.h"
#include "platform/ui/MessageWindow.h"
#include "services/CameraServices.h"

#include <string>

class CImageManager;
class CSkinButton;
class CSkinComboBox;
class Services;

class CParamGroupDlg : public CSkinnedPanel, public MessageWindow, public IParamGroupDlg
{
public:
    static constexpr int IDD = 150;
    static constexpr int IDC_DELETE = 1008;
    static constexpr int IDC_SAVE = 1023;
    static constexpr int IDC_LOAD = 1024;
    static constexpr int IDC_GROUPS = 1180;
    static constexpr int IDC_BACKGROUND = 1220;
    static constexpr int IDC_FULL_SCREEN = 1221;

    CParamGroupDlg(CImageManager& engine, Services& services, QWidget* parent = nullptr);
    ~CParamGroupDlg() override;

    // ---- the page's reload ----
    void UpdateControls() override;
    void RefillGroups() override;
    BOOL ToggleBlackBackground() override;

    // ---- handlers ----
    void OnSave();
    void OnLoad();
    void OnDelete();

    // ---- what the panel shows ----
    QWidget* Control(int id) const { return controls_.Find(id); }
    CSkinButton& Button(int id) const;
    CSkinComboBox& Groups() const { return *groups_; }
    BOOL IsBlackBackground() const { return blackBackground_; }

private:
    void BuildControls();
    void OnCommand(int id);
    // The combo box's text as the manager keeps names (UTF-8); empty after the message
    // that a name is needed.
    std::string TypedName() const;
    // The camera runs; otherwise the panel only shows that it cannot act.
    bool Running();
    // Tells what went wrong with the manager's file of groups, each kind of trouble once;
    // true when a save could not be written. Trouble found when the manager read the file
    // is told after the panel's refill, when the UI thread next runs its events, so that
    // no message box opens while the frame is being built.
    bool TellGroupFileNotices();
    void TellGroupFileNoticesLater();

    CImageManager& engine_;
    Services& services_;
    camera::PanelControls controls_;
    CSkinComboBox* groups_ = nullptr;
    BOOL blackBackground_ = 0;
};
