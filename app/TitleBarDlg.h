// The skinned caption bar in place of the system caption: emblem, Help menu, camera
// selector, Measure button and the window buttons; dragging moves the frame and a double
// click maximises or restores it.
#pragma once

#include "platform/ui/MessageWindow.h"
#include "services/ShellServices.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

class CSkinButton;
class CSkinComboBox;
class CSkinEdit;
class CSkinMenu;
class Services;
class QLabel;

class CTitleBarDlg : public QWidget, public MessageWindow, public ITitleBarDlg
{
public:
    static constexpr int IDC_CAMERA_COMBO = 1148;
    static constexpr int IDC_CAMERA_NAME = 1150;
    static constexpr int IDC_MINIMISE = 1164;
    static constexpr int IDC_CLOSE = 1165;
    static constexpr int IDC_MAXIMISE = 1083;
    static constexpr int IDC_HELP = 1196;
    static constexpr int IDC_MEASURE = 1428;
    static constexpr int IDC_EMBLEM = 387;
    static constexpr UINT ID_HELP_CONTENTS = 32772;
    static constexpr UINT ID_APP_ABOUT = 57664;
    static constexpr int kHeight = 26;

    // `frame` is the main window the bar moves, maximises and closes.
    CTitleBarDlg(Services& services, QWidget* frame);
    ~CTitleBarDlg() override;

    BOOL IsMaximized() const override { return maximised_ ? 1 : 0; }
    void ToggleMaximized() override;
    void UpdateCameraCombo() override;

    // Where the measurement tool bar goes when shown: right of this widget's right edge.
    void SetTabView(QWidget* tabView) { tabView_ = tabView; }
    // The frame's state changed by other means (the window manager): the flag follows.
    void SyncMaximized(bool maximised);

    CSkinComboBox& CameraCombo() { return *combo_; }
    CSkinEdit& CameraName() { return *name_; }
    CSkinButton& MaximiseButton() { return *maximise_; }
    CSkinMenu& HelpMenu() { return *helpMenu_; }

    // The Help menu's commands.
    void OnHelpContents();
    void OnMeasureButton();
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam);
    LRESULT OnComboSelChanged(WPARAM wParam, LPARAM lParam);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void SetMaximiseLook(bool maximised);
    void OnHelpButton();
    // The live windows fit the frame's new size; the window manager may resize the frame
    // only after the toggle returned, so this runs once more when that resize comes.
    void RefitLiveWindows();

    Services& services_;
    QWidget* frame_;
    QPointer<QWidget> tabView_;
    QImage background_;
    bool maximised_ = true;
    bool refitPending_ = false;
    CSkinButton* measure_ = nullptr;
    CSkinComboBox* combo_ = nullptr;
    CSkinButton* maximise_ = nullptr;
    CSkinEdit* name_ = nullptr;
    CSkinButton* help_ = nullptr;
    CSkinButton* minimise_ = nullptr;
    CSkinButton* close_ = nullptr;
    QLabel* emblem_ = nullptr;
    CSkinMenu* helpMenu_ = nullptr;
};
