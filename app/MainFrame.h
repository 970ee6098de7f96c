// The program's main window: a frameless window with the skinned caption bar, three fixed
// splitters (tab view | picture and tool column over the thumbnail row), and the windows
// that float over the picture area as child widgets (live picture, its overlay and tool
// bar, the comparison pane, the multi-picture container) with the thin bars around it. It
// switches full screen, comparison and multi-view, turns camera arrival and removal into
// actions on the camera panels, and closes only once the camera manager let the camera go;
// the windows it owns (tool bars, lists, wizards, progress and print windows, made with a
// widget of the frame as their parent) go with it, so its close always ends the program.
//
// UI thread only.
#pragma once

#include "app/CloseRetry.h"
#include "app/FrameLayout.h"
#include "platform/ui/MessageWindow.h"
#include "services/ShellServices.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class CBackPanelDlg;
class CCameraListener;
class CFixedSplitterWnd;
class CHarrowbyDoc;
class CHarrowbyView;
class CImageListView;
class CImageManager;
class CImageToolView;
class CManageView;
class CRulerPropRunner;
class CTitleBarDlg;
class Services;

class CMainFrame : public QWidget, public MessageWindow, public IMainFrame
{
public:
    struct Options
    {
        // The system's device monitor besides the simulated plugs (off in tests).
        bool watchSystemDevices = true;
        bool startAdjustWorker = true;
        // The thumbnail strip, the browse tool bar, the Browse page, the comparison pane and
        // the multi-picture container (off in tests that bind stand-ins for them before the
        // frame is made).
        bool browsePanels = true;
        // The camera manager's calls of the close; tests count them.
        std::function<int()> unInit;
        std::function<void()> managerUninitialize;
    };

    // The sizing border around a restored frame.
    static constexpr int kBorder = 4;

    CMainFrame(CImageManager& engine, Services& services, CHarrowbyDoc& document);
    CMainFrame(CImageManager& engine, Services& services, CHarrowbyDoc& document, Options options);
    ~CMainFrame() override;

    // ---- the frame's operations for the panels ----
    QWidget* GetWidget() override { return this; }
    void SetFullScreen(BOOL on) override;
    BOOL IsFullScreen() const override { return fullScreen_; }
    void SetComparisonMode(BOOL on) override;
    BOOL IsComparisonMode() const override { return comparison_; }
    void SetMultiViewMode(BOOL on) override;
    BOOL IsMultiViewMode() const override { return multiView_; }
    void RefreshCameraList() override;
    IPrintLayoutDlg* GetPrintLayout() override { return printLayout_.get(); }
    void SetPrintLayout(IPrintLayoutDlg* dialog) override;

    // ---- messages ----
    LRESULT OnCameraArrived(WPARAM wParam, LPARAM lParam);
    LRESULT OnCameraRemoved(WPARAM wParam, LPARAM lParam);
    LRESULT OnCameraRestart(WPARAM wParam, LPARAM lParam);
    LRESULT OnPrintClosed(WPARAM wParam, LPARAM lParam);
    void OnTimer(UINT_PTR id);

    // Places everything for the frame's size and modes.
    void RecalcLayout();
    const shell::FrameLayout& CurrentLayout() const { return layout_; }
    // Whether the close has run its teardown and the window may go.
    bool IsCloseComplete() const { return closeComplete_; }

    CTitleBarDlg& TitleBar() { return *titleBar_; }
    CManageView& ManageView() { return *manageView_; }
    CHarrowbyView& PictureView() { return *pictureView_; }
    CImageListView& ImageListView() { return *imageListView_; }
    CImageToolView& ImageToolView() { return *imageToolView_; }
    CBackPanelDlg& SideBar() { return *sideBar_; }
    CBackPanelDlg& RowBar() { return *rowBar_; }
    CFixedSplitterWnd& OuterSplitter() { return *outer_; }
    CFixedSplitterWnd& RightSplitter() { return *right_; }
    CFixedSplitterWnd& PictureSplitter() { return *picture_; }
    CCameraListener* GetCameraListener() { return listener_.get(); }

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void OnCreateClient();
    // The thumbnail strip in the thumbnail row and the browse tool bar in the tool column.
    void CreateBrowsePanels();
    void OnCreate();
    void CreateFloatingWindows();
    // The close's first step: true when the frame may close now.
    bool TryClose();
    void CompleteClose();
    void AskAboutBusyClose();
    int Border() const;
    Qt::Edges EdgesAt(QPoint point) const;
    void PlaceFloating(QWidget* window, const shell::LayoutRect& rect);

    CImageManager& engine_;
    Services& services_;
    CHarrowbyDoc& document_;
    Options options_;

    CFixedSplitterWnd* outer_ = nullptr;
    CFixedSplitterWnd* right_ = nullptr;
    CFixedSplitterWnd* picture_ = nullptr;
    CManageView* manageView_ = nullptr;
    CImageListView* imageListView_ = nullptr;
    CHarrowbyView* pictureView_ = nullptr;
    CImageToolView* imageToolView_ = nullptr;
    CBackPanelDlg* sideBar_ = nullptr;
    CBackPanelDlg* rowBar_ = nullptr;
    CTitleBarDlg* titleBar_ = nullptr;
    std::unique_ptr<IPrintLayoutDlg> printLayout_;
    std::unique_ptr<CRulerPropRunner> rulerProperties_;
    std::unique_ptr<CCameraListener> listener_;

    BOOL fullScreen_ = 0;
    BOOL comparison_ = 0;
    BOOL multiView_ = 0;
    Qt::WindowStates stateBeforeFullScreen_ = Qt::WindowMaximized;
    shell::FrameLayout layout_;

    shell::CloseRetry closeRetry_;
    bool closeComplete_ = false;
    bool asking_ = false;
};
