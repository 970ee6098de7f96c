// The Browse tab page: the "Image Information" and "Path" sections, each under a section
// header that stays expanded, and the maker's logo below them (a click opens the maker's
// web site). The page scrolls in 10-pixel steps when its content is taller than it.
//
// How it is made and connected: the tab view constructs it with the picture engine and the
// Services as its Browse page and binds it (BindBrowsePage). The page binds its own two
// panels (BindImageInfoPanel, BindImageFolderPanel) and unbinds them when the tab view
// deletes its section headers, which deletes the panels with them. The caption bar posts
// WM_PANEL_RELAYOUT to GetHandle() after a maximise or restore. UI thread only.
#pragma once

#include "browse/BrowsePageLayout.h"
#include "platform/ui/MessageWindow.h"
#include "services/BrowseServices.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <vector>

class CImageFolderDlg;
class CImageInfoDlg;
class CImageManager;
class CPanelHeaderDlg;
class CSkinButton;
class QLabel;
class QScrollBar;
class Services;

class CBrowsePageDlg : public QWidget, public MessageWindow, public IBrowsePageDlg
{
public:
    static constexpr int IDD = 133;
    static constexpr int IDC_LOGO = 1374;
    static constexpr int IDC_BRAND = 1375;
    static constexpr int IDC_CHECK_UPDATE = 1376;
    static constexpr int kSectionWidth = 198;

    CBrowsePageDlg(CImageManager& engine, Services& services, QWidget* parent = nullptr);
    ~CBrowsePageDlg() override;

    // ---- IBrowsePageDlg ----
    HWND GetHandle() const override { return GetSafeHwnd(); }
    void DeleteSectionHeaders() override;

    CImageInfoDlg* InfoPanel() { return info_; }
    CImageFolderDlg* FolderPanel() { return folder_; }
    const std::vector<CPanelHeaderDlg*>& Sections() const { return sections_; }
    QLabel* Logo() { return logo_; }
    CSkinButton* UpdateButton() { return update_; }

    // ---- layout and scrolling ----
    void RelayoutSections();
    void OnPanelRelayout();
    // A scroll-bar action (browse::ScrollCode); `track` is the dragged position.
    void OnVScroll(int code, int track = 0);
    int ScrollPos() const { return pos_; }
    const browse::ScrollExtent& Extent() const { return extent_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void SetScrollExtent(int contentHeight);
    // Moves everything the page scrolls (down for a positive dy).
    void ScrollContent(int dy);
    void SyncScrollBar();

    Services& services_;
    QImage background_;
    std::vector<CPanelHeaderDlg*> sections_;
    CImageInfoDlg* info_ = nullptr;
    CImageFolderDlg* folder_ = nullptr;
    QLabel* logo_ = nullptr;
    QLabel* brand_ = nullptr;
    CSkinButton* update_ = nullptr;
    QScrollBar* scrollBar_ = nullptr;
    browse::ScrollExtent extent_;
    int pos_ = 0;
    bool syncing_ = false;
};
