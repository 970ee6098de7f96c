// What the panels call of the application shell: the main frame, the tab view, the caption
// bar, the background bars, the document and the picture view. The shell implements them.
//
// Every call is made on the UI thread.
#pragma once

#include "platform/ui/WinTypes.h"
#include "services/OpenOrigin.h"

#include <QPoint>
#include <Qt>

#include <string>

class IPrintLayoutDlg;
class QWidget;

// The main frame's operations that panels and live windows use.
class IMainFrame
{
public:
    virtual ~IMainFrame() = default;

    // The main window itself: parent of modal dialogs, reference for centring, repaint.
    virtual QWidget* GetWidget() = 0;

    virtual void SetFullScreen(BOOL on) = 0;
    virtual BOOL IsFullScreen() const = 0;
    virtual void SetComparisonMode(BOOL on) = 0;
    virtual BOOL IsComparisonMode() const = 0;
    virtual void SetMultiViewMode(BOOL on) = 0;
    virtual BOOL IsMultiViewMode() const = 0;

    // Rebuilds the caption bar's camera field from the camera manager.
    virtual void RefreshCameraList() = 0;

    // The modeless print layout while it is open, else null. SetPrintLayout hands the
    // dialog to the frame, which deletes it when it reports WM_PRINT_CLOSED.
    virtual IPrintLayoutDlg* GetPrintLayout() = 0;
    virtual void SetPrintLayout(IPrintLayoutDlg* dialog) = 0;
};

// The left tab view: which page is shown.
class IManageView
{
public:
    enum Tab
    {
        kCaptureTab = 0,
        kBrowseTab = 1,
        kImageTab = 2,
    };
    virtual ~IManageView() = default;
    virtual int GetCurrentTab() const = 0;
    // Selects a tab and switches the window to it, as a click on the tab does.
    virtual void SelectTab(int tab) = 0;
};

// The skinned caption bar in place of the system caption.
class ITitleBarDlg
{
public:
    virtual ~ITitleBarDlg() = default;
    virtual BOOL IsMaximized() const = 0;
    virtual void ToggleMaximized() = 0;
    // Enables the camera selector only while the camera is stopped.
    virtual void UpdateCameraCombo() = 0;
};

// A thin solid-colour bar around the picture area; the setters do not repaint.
class IBackPanelDlg
{
public:
    virtual ~IBackPanelDlg() = default;
    virtual void SetBackColor(int red, int green, int blue) = 0;
    virtual void SetHighlightColor(int red, int green, int blue) = 0;
    virtual void SetLowerColor(int red, int green, int blue) = 0;
};

// The one document: the entry through which the whole program opens a picture, and the
// mouse tool on the picture.
class IHarrowbyDoc
{
public:
    enum ToolMode
    {
        kToolPan = 0,
        kToolCrop = 1,
        kToolMeasure = 2,
    };
    virtual ~IHarrowbyDoc() = default;

    // Opens `path` (null: no picture) into the picture engine, or hands the user's choice
    // to the fluorescence combining or the print layout. TRUE when a picture was loaded (or
    // a tab switch found it shown already).
    virtual BOOL OnOpenDocument(const char* path, OpenOrigin origin) = 0;

    virtual int GetToolMode() const = 0;
    virtual void SetToolMode(int mode) = 0;
    // The thumbnail-list index of the picture about to be opened; set before each open.
    virtual int GetOpenRequestIndex() const = 0;
    virtual void SetOpenRequestIndex(int index) = 0;
    // Makes the next open during channel picking do nothing.
    virtual void SetIgnoreNextOpen(BOOL ignore) = 0;
    // Before the shown picture is given up: with unsaved edits, asks whether to save them
    // and saves them with Save As on OK. TRUE when nothing is left unsaved and the caller
    // may go on; FALSE when the question or the save was cancelled (the edits stay).
    virtual BOOL SaveModified() { return 1; }
    // The file at `oldPath` was renamed to `newPath` (the picture engine already names the
    // new path): whatever the document keeps of the old path follows it.
    virtual void OnFileRenamed(const std::string& oldPath, const std::string& newPath)
    {
        (void)oldPath;
        (void)newPath;
    }
};

// The picture view: its scroll sizes, a repaint, and the mouse handling the live overlay
// forwards to (points in the sender's own client coordinates).
class IHarrowbyView
{
public:
    virtual ~IHarrowbyView() = default;

    // The view's window (its size is what Zoom Fit fills).
    virtual QWidget* GetWidget() = 0;
    // Scroll sizes from the picture size and zoom; the browse tool bar then shows the zoom.
    virtual void UpdateScrollSizes() = 0;
    virtual void Repaint() = 0;
    // Scrolls the view to `offset` pixels on one axis (the overlay keeps the two in step).
    virtual void SetScrollOffset(Qt::Orientation axis, int offset) = 0;

    virtual void OnLButtonDown(Qt::MouseButtons buttons, QPoint point) = 0;
    virtual void OnMouseMove(Qt::MouseButtons buttons, QPoint point) = 0;
    virtual void OnLButtonDblClk(Qt::MouseButtons buttons, QPoint point) = 0;
    virtual void OnLButtonUp(Qt::MouseButtons buttons, QPoint point) = 0;
};
