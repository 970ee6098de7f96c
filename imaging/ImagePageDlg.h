// The Image tab page: the picture tools in five collapsible sections (Image Processing,
// Fluorescence, HDR Image, Label and the counters), the maker's logo below them (a click
// opens the maker's web site), scrolling in 10-pixel steps when the content is taller
// than the page.
//
// How it is made and connected: the tab view constructs it with the picture engine and the
// Services and binds it (BindImagePage). The page binds its adjustment and label panels
// and unbinds them when the tab view deletes its section headers, which deletes the
// panels with them. It receives WM_PANEL_RELAYOUT (from its headers and the caption bar)
// and WM_RESET_ADJUSTMENTS (from the tool bar's Undo).
// Only the first section starts expanded. UI thread only.
#pragma once

#include "browse/BrowsePageLayout.h"
#include "platform/ui/MessageWindow.h"
#include "services/BrowseServices.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class CImageAdjustDlg;
class CImageLabelDlg;
class CFluoCombineDlg;
class CHdrDlg;
class CImageManager;
class CPanelHeaderDlg;
class CSkinButton;
class QLabel;
class QScrollBar;
class Services;

class CImagePageDlg : public QWidget, public MessageWindow, public IImagePageDlg
{
public:
    static constexpr int IDD = 134;
    static constexpr int IDC_LOGO = 1374;
    static constexpr int IDC_BRAND = 1375;
    static constexpr int IDC_CHECK_UPDATE = 1376;
    static constexpr int kSectionWidth = 198;

    // Section order, which is also each header's panel id.
    enum Section
    {
        kAdjustSection = 0,
        kFluoSection = 1,
        kHdrSection = 2,
        kLabelSection = 3,
        kCountSection = 4,
        kSectionCount = 5,
    };

    CImagePageDlg(CImageManager& engine, Services& services, QWidget* parent = nullptr);
    ~CImagePageDlg() override;

    // ---- IImagePageDlg ----
    HWND GetHandle() const override { return GetSafeHwnd(); }
    // Refreshes the panels that depend on the camera and the list; nothing before the
    // panels exist or after they were deleted.
    void UpdatePanelStates() override;
    void DeleteSectionHeaders() override;

    // The counting section's panel comes from the measuring tools, which the program
    // makes; `update` refreshes it with the other panels. Replaces the empty section.
    void SetCountPanel(QWidget* panel, std::function<void()> update);

    CImageAdjustDlg* AdjustPanel() { return adjust_; }
    CImageLabelDlg* LabelPanel() { return label_; }
    QWidget* SectionPanel(int section) const;
    const std::vector<CPanelHeaderDlg*>& Sections() const { return sections_; }
    QLabel* Logo() { return logo_; }

    // ---- layout and scrolling ----
    void LayoutPanels();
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
    void SetScrollHeight(int height);
    void ScrollContent(int dy);
    void SyncScrollBar();

    Services& services_;
    QImage background_;
    std::vector<CPanelHeaderDlg*> sections_;
    QPointer<QWidget> panels_[kSectionCount];
    CImageAdjustDlg* adjust_ = nullptr;
    CImageLabelDlg* label_ = nullptr;
    CFluoCombineDlg* fluo_ = nullptr;
    CHdrDlg* hdr_ = nullptr;
    std::function<void()> countUpdate_;
    QLabel* logo_ = nullptr;
    QLabel* brand_ = nullptr;
    CSkinButton* update_ = nullptr;
    QScrollBar* scrollBar_ = nullptr;
    browse::ScrollExtent extent_;
    int pos_ = 0;
    bool syncing_ = false;
};
