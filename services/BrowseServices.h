// What the shell and the camera panels call of the browsing, image-tool and measurement
// panels: the thumbnail strip and list, the tool bars, the picture panes and the pages.
//
// Every call is made on the UI thread unless its comment says otherwise. GetHandle names
// the window messages are posted to (0: the post is dropped); GetWidget the window the
// frame places and shows (null when there is none).
#pragma once

#include "platform/ui/WinTypes.h"

#include <QString>

#include <string>
#include <vector>

class CImageManager;
class QWidget;

// The program's one list of browsed files. Paths compare exactly (case included). A path
// given or returned as std::string is the file system's own bytes, which need not be UTF-8
// text; a QString path is that path decoded (QFile::decodeName), for showing and picking.
class IThumbnailListCtrl
{
public:
    virtual ~IThumbnailListCtrl() = default;
    // Puts `path` first (replacing an entry of the same path); with refresh the visible
    // page is rebuilt. Also called by the capture-list worker, off the UI thread: the call
    // is then handed to the UI thread and returns at once.
    virtual void AddOrReplaceFile(const QString& path, BOOL refresh) = 0;

    // The way other panels read the list: a copy of every path, in order.
    virtual void CopyFilesTo(std::vector<QString>& out) const = 0;
    virtual std::string GetFile(int index) const = 0;
    // The browsed folder, ending in '/'.
    virtual QString GetFolder() const = 0;
    // Lists `folder` anew when it is not the current one (or with force).
    virtual void LoadFolder(const QString& folder, BOOL force) = 0;
    // Every entry of `path` leaves the list; with deleteFile the file goes to the trash
    // first, and when it cannot, the entries stay and FALSE is returned.
    virtual BOOL RemoveFile(const std::string& path, BOOL deleteFile) = 0;
    // Every entry of oldPath becomes newPath; the page is not rebuilt.
    virtual void RenameFile(const std::string& oldPath, const std::string& newPath) = 0;
    // Rebuilds the shown page from the list.
    virtual void RefreshItems() = 0;
    virtual void SetPageStart(int start) = 0;
    virtual int GetPageStart() const = 0;
    virtual int GetPageLength() const = 0;
    virtual int GetShownCount() const = 0;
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
    virtual QWidget* GetWidget() = 0;
    // Where the current picture was last found: its page and its place on that page.
    virtual int GetCurrentSlot() const = 0;
    virtual int GetCurrentPage() const = 0;
    // A window that is posted WM_IMAGELIST_CHANGED after every change of the list (the
    // panels that offer the list's files in pickers).
    virtual void AddListChangedReceiver(HWND window) = 0;
};

// The browse tool bar in the narrow column right of the picture.
class IBrowseToolBarDlg
{
public:
    virtual ~IBrowseToolBarDlg() = default;
    virtual QWidget* GetWidget() = 0;
    // The Save button: a "_bak" copy beside the picture, which is then opened.
    virtual void SaveCopy() = 0;
    // The Save As button: TRUE when the picture was written (FALSE when the dialog was
    // cancelled or the write failed; the picture and its edits then stay as they were).
    virtual BOOL SaveImageAs() = 0;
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
    // Loads the strip's current picture (not a video or raw file); TRUE when it loaded.
    virtual BOOL LoadCurrentListImage() = 0;
    // Loads a picture file into the pane, zoomed to fit (readInfo: with the file
    // information); TRUE when it loaded.
    virtual BOOL LoadFile(const QString& path, BOOL readInfo) = 0;
    // The pane's picture is dropped; nothing is repainted.
    virtual void ReleaseImages() = 0;
    // The pane shows its engine's picture again at once, after the picture was changed in
    // the engine (tinted, dropped) rather than through the pane.
    virtual void RedrawPicture() { }
    // The pane's own picture engine (null when none could be made).
    virtual CImageManager* GetEngine() = 0;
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
    // 1: two panes side by side; 2: four in a 2 x 2 grid. FALSE when a pane could not
    // be made with its engine (the panes made are kept).
    virtual BOOL CreatePanes(int layoutType) = 0;
    virtual void LayoutPanes() = 0;
    virtual void DestroyPanes() = 0;
    // The panes in layout order; the container keeps them.
    virtual void GetPanes(std::vector<IImagePaneDlg*>& out) = 0;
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
    // The note typed in the panel becomes the picture engine's note (nothing is written).
    virtual void StoreNote() = 0;
};

// The folder panel of the Browse page: the folder the strip browses, where the open
// dialog, the print layout and the stitching job start.
class IImageFolderDlg
{
public:
    virtual ~IImageFolderDlg() = default;
    virtual QString GetPath() const = 0;
    // Shows `folder` in the panel's field (the strip is not reloaded).
    virtual void ShowPath(const QString& folder) = 0;
};

// The adjustment panel of the Image page.
class IImageAdjustDlg
{
public:
    virtual ~IImageAdjustDlg() = default;
    virtual void ResetSliders() = 0;
    // Quitting: a running stitching job is cancelled and its worker joined, so nothing of
    // it outlives the program's windows and libraries; it reports nothing. Its progress
    // window goes too, running or finished, since it refuses to close and would keep the
    // program from ending.
    virtual void EndStitching() { }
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
    // Before a measuring tool is used: a drawing layer exists and is current.
    virtual void EnsureLayers() { }
    // The floating window the measurement tool bar shows (null: none).
    virtual QWidget* GetWidget() { return nullptr; }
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
    // Quitting, before the panes are destroyed: returns once no combination runs, since
    // a running one works on the panes' engines. Its file is written; it is neither
    // opened nor reported.
    virtual void WaitForCombine() { }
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
