// The thumbnail strip under the picture: one page of the thumbnail list between a
// previous-page and a next-page button, with a caption line under it. A click opens a
// file as the document's picture, a right click offers Delete, hovering shows the path,
// and the thumbnail of the picture the view shows wears a rounded frame (none when the view
// shows no picture of the list); the caption names that picture.
//
// How it is made and connected (the shell does this once, UI thread):
//   - construct it with the picture engine and the Services, host it in the thumbnail
//     view (CImageListView::SetHosted) and BindThumbnailStrip(strip);
//   - at start-up call LoadFolder(the camera manager's capture folder);
//   - on every tab switch call RefreshStrip() and HighlightCurrentImage(FALSE); the
//     document calls HighlightCurrentImage(FALSE) after every load, and the frame after
//     the channel panes come or go;
//   - files the program writes go in with GetList().AddOrReplaceFile(path, TRUE), then
//     RefreshStrip(), and HighlightCurrentImage(FALSE) when the file is opened. The capture
//     list worker may call AddOrReplaceFile from its own thread (see CThumbnailListCtrl).
//   - panels that offer the list's files register with AddListChangedReceiver to be
//     posted WM_IMAGELIST_CHANGED.
// It reaches the document, the tab view, the frame, the comparison pane and the live
// windows only through the Services.
#pragma once

#include "platform/ui/MessageWindow.h"
#include "services/BrowseServices.h"
#include "services/OpenOrigin.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class CImageManager;
class CSkinButton;
class CSkinMenu;
class CThumbnailListCtrl;
class QLabel;
class Services;

class CThumbnailStripDlg : public QWidget, public MessageWindow, public IThumbnailStripDlg
{
public:
    static constexpr int IDD = 163;
    static constexpr int IDC_PAGE_PREV = 1110;
    static constexpr int IDC_PAGE_NEXT = 1111;
    static constexpr int IDC_CAPTION = 1112;
    static constexpr UINT ID_IMAGE_DELETE = 32771;
    static constexpr int kCaptionBand = 15;

    struct Options
    {
        int threads = 0; // thumbnail workers (0: the default)
        // Shows the Delete menu at a screen point and returns the command chosen (0 for
        // none); tests answer it instead of a real menu.
        std::function<UINT(QPoint globalPosition)> trackMenu;
    };

    CThumbnailStripDlg(CImageManager& engine, Services& services, QWidget* parent = nullptr);
    CThumbnailStripDlg(CImageManager& engine, Services& services, Options options, QWidget* parent);
    ~CThumbnailStripDlg() override;

    // ---- IThumbnailStripDlg ----
    IThumbnailListCtrl& GetList() override;
    BOOL LoadFolder(const QString& folder) override;
    void RefreshStrip() override;
    void HighlightCurrentImage(BOOL force) override;
    QWidget* GetWidget() override { return this; }
    int GetCurrentSlot() const override { return currentSlot_; }
    int GetCurrentPage() const override { return currentPage_; }
    void AddListChangedReceiver(HWND window) override;

    CThumbnailListCtrl& List() { return *list_; }
    QString CaptionText() const;

    // ---- handlers ----
    void OnPagePrev();
    void OnPageNext();
    void OnHotTrack(int slot);
    void OnClickThumbnail(int slot);
    void OnRightClickThumbnail(int slot, QPoint globalPosition);
    void OnDeleteImages();
    void OnTimer(UINT_PTR id);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam);
    void EnablePageButtons();
    void PostListChanged();
    void SetCaption(const QString& text);
    // The document opens `path` (null: no picture), told where it stands in the list.
    BOOL OpenInDocument(const std::string* path, OpenOrigin origin);
    // The first listed picture, or none when the list is empty or leads with a video or raw
    // file; then the strip marks what is shown. TRUE when a picture was listed first.
    BOOL OpenFirstOrNothing(OpenOrigin origin);

    CImageManager& engine_;
    Services& services_;
    Options options_;
    CThumbnailListCtrl* list_ = nullptr;
    CSkinButton* previous_ = nullptr;
    CSkinButton* next_ = nullptr;
    QLabel* caption_ = nullptr;
    CSkinMenu* menu_ = nullptr;
    std::vector<HWND> listChangedReceivers_;
    int currentPage_ = 0;
    int currentSlot_ = 0;
};
