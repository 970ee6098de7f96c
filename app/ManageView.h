// The left pane: the Capture, Browse and Image tabs, and the switch of the whole window
// between live work and picture work that a tab change makes.
#pragma once

#include "services/ShellServices.h"

#include <QPointer>
#include <QWidget>

class CHarrowbyDoc;
class CImageManager;
class CSkinTabCtrl;
class Services;

class CManageView : public QWidget, public IManageView
{
public:
    static constexpr int IDC_TAB = 132;
    static constexpr int kPageTop = 24;

    // With browsePage the Browse and Image tabs carry their pages (bound as the Services'
    // pages); without it plain skinned pages stand in.
    CManageView(CImageManager& engine, Services& services, CHarrowbyDoc& document,
        QWidget* parent = nullptr, bool browsePage = true);
    // The pages' section headers go first.
    ~CManageView() override;

    int GetCurrentTab() const override;
    // Selects a tab as the user would, with the switch.
    void SelectTab(int tab) override;
    // The switch for the tab now selected.
    void OnSelChange();

    // The picture splitter, shown again by every switch.
    void SetPictureArea(QWidget* pictureArea) { pictureArea_ = pictureArea; }

    CSkinTabCtrl& TabCtrl() { return *tabs_; }
    QWidget* GetCapturePage() { return pages_[kCaptureTab]; }
    QWidget* GetBrowsePage() { return pages_[kBrowseTab]; }
    QWidget* GetImagePage() { return pages_[kImageTab]; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void ShowPage(int tab);
    void ShowLiveWindows(bool show);
    void SwitchToCapture();
    void SwitchToBrowse();
    void SwitchToImage();

    CImageManager& engine_;
    Services& services_;
    CHarrowbyDoc& document_;
    CSkinTabCtrl* tabs_ = nullptr;
    QWidget* pages_[3] {};
    QPointer<QWidget> pictureArea_;
};
