// What the shell and the camera panels call of the browsing, image-tool and measurement
// panels: the thumbnail strip and list, the tool bars, the picture panes and the pages.
//
// Every call is made on the UI thread unless its comment says otherwise. GetHandle names
// the window messages are posted to (0: the post is dropped); GetWidget the window the
// frame places and shows (null when there is none).
#pragma once

#include "platform/ui/WinTypes.h"

#include <QString>

class QWidget;

// The program's one list of browsed files.
class IThumbnailListCtrl
{
public:
    virtual ~IThumbnailListCtrl() = default;
    // Puts `path` first (replacing an entry of the same path); with refresh the visible
    // page is rebuilt. Also called by the capture-list worker, off the UI thread.
    virtual void AddOrReplaceFile(const QString& path, BOOL refresh) = 0;
};

// The thumbnail strip under the picture.
class IThumbnailStripDlg
{
public:
    virtual ~IThumbnailStripDlg() = default;
    virtual IThumbnailListCtrl& GetList() = 0;
    // Lists `folder` and opens its first picture (not a video or raw file) through the
    // document. TRUE when a picture was opened.
    virtual BOOL LoadFolder(const QString& folder) = 0;
    virtual void RefreshStrip() = 0;
    virtual void HighlightCurrentImage(BOOL force) = 0;
};

// The browse tool bar in the narrow column right of the picture.
class IBrowseToolBarDlg
{
public:
    virtual ~IBrowseToolBarDlg() = default;
    virtual QWidget* GetWidget() = 0;
    virtual void SaveImageAs() = 0;
    virtual void EndCropMode() = 0;
    virtual void ShowZoomPercent(float zoom) = 0;
};

// The floating measurement tool bar.
class IMeasureToolDlg
{
public:
    virtual ~IMeasureToolDlg() = default;
    virtual QWidget* GetWidget() = 0;
    virtual void UpdateToolStates() = 0;
    virtual void SyncToolChecks() = 0;
    virtual void ResetTools() = 0;
    virtual void DisableAllTools() = 0;
};

// A scrollable, zoomable picture pane; the frame's comparison pane is one.
class IImagePaneDlg
{
public:
    virtual ~IImagePaneDlg() = default;
    virtual QWidget* GetWidget() = 0;
    virtual BOOL LoadCurrentListImage() = 0;
    virtual void SetZoom(float zoom) = 0;
    virtual void ZoomToFit() = 0;
    virtual float GetZoom() const = 0;
    virtual void FlipHorizontal() = 0;
    virtual void FlipVertical() = 0;
};

// The container of two or four picture panes.
class IMultiViewDlg
{
public:
    virtual ~IMultiViewDlg() = default;
    virtual QWidget* GetWidget() = 0;
    // 1: two panes side by side; 2: four in a 2 x 2 grid.
    virtual void CreatePanes(int layoutType) = 0;
    virtual void LayoutPanes() = 0;
    virtual void DestroyPanes() = 0;
};

// The Browse tab page.
class IBrowsePageDlg
{
public:
    virtual ~IBrowsePageDlg() = default;
    // Receives WM_PANEL_RELAYOUT.
    virtual HWND GetHandle() const = 0;
    virtual void DeleteSectionHeaders() = 0;
};

// The Image tab page.
class IImagePageDlg
{
public:
    virtual ~IImagePageDlg() = default;
    // Receives WM_PANEL_RELAYOUT.
    virtual HWND GetHandle() const = 0;
    virtual void UpdatePanelStates() = 0;
    virtual void DeleteSectionHeaders() = 0;
};

// The picture information panel of the Browse page.
class IImageInfoDlg
{
public:
    virtual ~IImageInfoDlg() = default;
    virtual void ShowImageInfo() = 0;
};

// The adjustment panel of the Image page.
class IImageAdjustDlg
{
public:
    virtual ~IImageAdjustDlg() = default;
    virtual void ResetSliders() = 0;
};

// The label panel of the Image page.
class IImageLabelDlg
{
public:
    virtual ~IImageLabelDlg() = default;
    virtual void ClearLabel() = 0;
};

// The layer panel of the Image page.
class ILayerDlg
{
public:
    virtual ~ILayerDlg() = default;
    virtual void RefreshLayerList() = 0;
};

// The fluorescence colour combining panel of the Image page. The document calls it once
// its open has returned (never from inside the open), with the path of the picture.
class IFluoCombineDlg
{
public:
    virtual ~IFluoCombineDlg() = default;
    // A picture was opened, or asked for during channel picking: select it in the picker.
    virtual void OnImageOpened(const QString& path) = 0;
    // During channel picking: load the selected picture into the current channel.
    virtual void OnImageOpenedActive() = 0;
};

// The ruler properties dialog, run modally over the main window on a double click on the
// ruler.
class IRulerPropDlg
{
public:
    virtual ~IRulerPropDlg() = default;
    virtual void DoModal() = 0;
};

// The modeless print layout; the frame owns it while it is open and deletes it through
// this destructor.
class IPrintLayoutDlg
{
public:
    virtual ~IPrintLayoutDlg() = default;
    // A picture asked to be opened while the layout is open goes onto the page instead;
    // called once the open has returned.
    virtual void AddImage(const QString& path) = 0;
};
