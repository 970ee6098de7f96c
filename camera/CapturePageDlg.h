// The Capture tab page: the frame-rate bar (or, during a capture run, the progress panel)
// at the top, eight collapsible sections each carrying one camera panel, the maker's logo
// under them, and a vertical scroll bar over all of it. It is the notification window of
// every capture: the camera manager posts WM_CAPTURE_SAVED, WM_CAPTURE_COUNT and
// WM_CAPTURE_FAILED to it.
//
// Made by the tab view as its Capture page:
//     auto* page = new CCapturePageDlg(engine, services, tabView);
// It binds itself as the services' Capture page (and its main camera panel as the camera
// panel) at once; the tab view's destructor calls DeleteSectionHeaders, which takes the
// panels with the headers. Sections whose panel another part of the program builds stand
// folded and empty until that panel exists; the page reaches every panel, built or not,
// through the services.
//
// UI thread only; the capture notices arrive as posted messages.
#pragma once

#include "camera/ScrollAxis.h"
#include "camera/SkinnedPanel.h"
#include "platform/ui/MessageWindow.h"
#include "services/CameraServices.h"

#include <QPointer>
#include <QWidget>

#include <vector>

class CCameraPanelDlg;
class CImageManager;
class CPanelHeaderDlg;
class CSkinButton;
class QLabel;
class QScrollBar;
class Services;

class CCapturePageDlg : public CSkinnedPanel, public MessageWindow, public ICapturePageDlg
{
public:
    static constexpr int IDD = 131;
    static constexpr int IDC_LOGO = 1374;
    static constexpr int IDC_BRAND = 1375;
    static constexpr int IDC_CHECK_UPDATE = 1376;
    static constexpr int kSectionCount = 8;
    static constexpr int kSectionWidth = 198;
    // The section whose panel keeps the parameter groups.
    static constexpr int kParameterSection = 7;

    CCapturePageDlg(CImageManager& engine, Services& services, QWidget* parent = nullptr);
    ~CCapturePageDlg() override;

    // ---- the page's operations ----
    HWND GetHandle() const override { return GetSafeHwnd(); }
    void ReloadCameraPanels() override;
    void LayoutPanels() override;
    void DeleteSectionHeaders() override;
    void ExpandSection(int index) override;
    // A vertical scroll range for content of this height; position 0.
    void SetScrollHeight(int width, int height);

    // ---- message handlers ----
    LRESULT OnPanelRelayout(WPARAM wParam, LPARAM lParam);
    LRESULT OnCaptureSaved(WPARAM wParam, LPARAM lParam);
    LRESULT OnCaptureCount(WPARAM wParam, LPARAM lParam);
    // A file the run could not write, or a recording cut short: the user is told which file
    // and why, and what was kept.
    LRESULT OnCaptureFailed(WPARAM wParam, LPARAM lParam);
    void OnScroll(camera::ScrollAction action, int trackPosition = 0);

    // ---- parts of the page ----
    // The section header at `index`, or null outside 0 .. SectionCount() - 1.
    CPanelHeaderDlg* Section(int index) const;
    int SectionCount() const { return int(sections_.size()); }
    // The main camera panel; null once the sections were deleted.
    CCameraPanelDlg* CameraPanel() const;
    const camera::ScrollAxis& VerticalAxis() const { return vertical_; }
    QScrollBar* ScrollBar() const { return scrollBar_; }
    QLabel* Logo() const { return logo_; }
    QRect ClientRect() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void CreateSections();
    // The frame-rate bar and the progress panel, when they exist and stand on this page.
    QWidget* PageChild(QWidget* widget) const;
    void EnableCaptureButtons(bool enable);
    void ScrollContent(int pixels);
    void ShowScrollState();

    CImageManager& engine_;
    Services& services_;
    std::vector<CPanelHeaderDlg*> sections_;
    QPointer<CCameraPanelDlg> cameraPanel_;
    QLabel* logo_ = nullptr;
    QLabel* brand_ = nullptr;
    CSkinButton* checkUpdate_ = nullptr;
    QScrollBar* scrollBar_ = nullptr;
    camera::ScrollAxis vertical_;
    bool relayingOut_ = false;
};
