// The collapsible header above each panel of the tab pages: a bar with a title and a
// toggle that shows or folds away the one panel it carries.
#pragma once

#include "platform/ui/MessageWindow.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

class CSkinButton;
class QLabel;

// On every expand or collapse the header sends WM_PANEL_RELAYOUT (wParam = panel id,
// lParam = expanded flag) to its parent page, which then re-stacks its headers.
class CPanelHeaderDlg : public QWidget, public MessageWindow
{
public:
    static constexpr int kToggleId = 1001;
    static constexpr int kLineId = 1002;
    static constexpr int kTitleId = 1149;
    // A click on the bar waits this long before it folds or unfolds the panel.
    static constexpr UINT kBarClickDelayMs = 100;

    explicit CPanelHeaderDlg(QWidget* parent = nullptr);
    ~CPanelHeaderDlg() override;

    // The panel shown under the bar (normally a child of the header); placed at once.
    void SetPanel(QWidget* panel);
    // Changes the state, resizes and notifies the page; the current value does nothing.
    void SetExpanded(BOOL expanded);
    BOOL IsExpanded() const { return expanded_ ? 1 : 0; }
    // The height of the bar: where the carried panel starts below the header's top.
    int GetHeaderHeight() const;
    void SetPanelId(int id) { panelId_ = id; }
    int GetPanelId() const { return panelId_; }
    void SetTitle(const QString& title);
    // Shows and enables, or hides and disables, the toggle; with it hidden, clicks on the
    // bar do nothing.
    BOOL ShowExpandButton(BOOL show);

    CSkinButton* GetToggleButton() const { return toggle_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    static constexpr UINT_PTR kBarClickTimer = 1;
    void Toggle();
    void StartBarClick();
    void PlacePanel();

    CSkinButton* toggle_ = nullptr;
    bool expanded_ = false;
    QPointer<QWidget> panel_;
    int panelId_ = 0;
    int pendingBarClicks_ = 0; // bar clicks not yet toggled, the one in its pause included
    bool sizesTaken_ = false;
    QSize expandedSize_;
    QSize collapsedSize_;
    QImage background_;
    QWidget* line_ = nullptr;
    QLabel* title_ = nullptr;
};
