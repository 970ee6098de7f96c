// The container of two panes side by side or four in a 2 x 2 grid, each a picture pane
// with its own engine: the channel panes of the fluorescence combining. UI thread only.
#pragma once

#include "platform/ui/MessageWindow.h"
#include "services/BrowseServices.h"

#include <QWidget>

#include <vector>

class CImagePaneDlg;
class Services;

class CMultiViewDlg : public QWidget, public MessageWindow, public IMultiViewDlg
{
public:
    static constexpr int IDD = 602;

    explicit CMultiViewDlg(Services& services, QWidget* parent = nullptr);
    ~CMultiViewDlg() override;

    QWidget* GetWidget() override { return this; }
    BOOL CreatePanes(int layoutType) override;
    void LayoutPanes() override;
    void DestroyPanes() override;
    void GetPanes(std::vector<IImagePaneDlg*>& out) override;
    int GetLayout() const { return layout_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    Services& services_;
    std::vector<CImagePaneDlg*> panes_; // children of this window, deleted by DestroyPanes
    int layout_ = 0;
};
