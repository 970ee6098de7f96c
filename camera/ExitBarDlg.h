// The one control left in full screen: a small bar with an "Exit" button at the live
// picture's bottom-right corner that leaves full-screen mode. The user can drag it by its
// background; every entry into full screen puts it back in the corner.
//
// Made by the live-video window, hidden, and handed to it with SetExitBar; the window
// shows and places it when it enters full screen and hides it when it leaves. UI thread
// only.
#pragma once

#include "camera/SkinnedPanel.h"
#include "platform/ui/MessageWindow.h"

#include <QPoint>

class CImageManager;
class CLiveVideoDlg;
class CSkinButton;
class Services;

class CExitBarDlg : public CSkinnedPanel, public MessageWindow
{
public:
    static constexpr int IDD = 391;
    static constexpr int IDC_EXIT = 1223;

    CExitBarDlg(
        CLiveVideoDlg& live, CImageManager& engine, Services& services, QWidget* parent = nullptr);
    ~CExitBarDlg() override;

    // Leaves full screen (camera running, stopped or gone alike), then the picture engine
    // and the picture view take the live zoom.
    void OnExit();
    CSkinButton& ExitButton() { return *exit_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam);

    CLiveVideoDlg& live_;
    CImageManager& engine_;
    Services& services_;
    CSkinButton* exit_ = nullptr;
    bool dragging_ = false;
    QPoint grab_; // where the bar was taken, in its own coordinates
};
