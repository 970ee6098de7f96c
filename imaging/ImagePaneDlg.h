// A scrollable, zoomable view of one stored picture in a picture engine of its own, so
// what it shows is independent of the main view's picture: the comparison pane beside
// the live video and the channel panes of the fluorescence combining are such panes.
//
// The pane's client area (inside its two scroll bars, which stay shown, disabled when the
// picture fits) holds the picture window, which has the zoomed picture's size and is
// moved by scrolling; the picture is painted where that window is. UI thread only.
#pragma once

#include "imaging/PaneScroll.h"
#include "platform/ui/MessageWindow.h"
#include "services/BrowseServices.h"

#include <QWidget>

#include <memory>

class CImageManager;
class QScrollBar;
class Services;

class CImagePaneDlg : public QWidget, public MessageWindow, public IImagePaneDlg
{
public:
    static constexpr int IDD = 597;
    static constexpr int IDC_PICTURE = 1317;

    explicit CImagePaneDlg(Services& services, QWidget* parent = nullptr);
    ~CImagePaneDlg() override;

    QWidget* GetWidget() override { return this; }
    BOOL LoadCurrentListImage() override;
    BOOL LoadFile(const QString& path, BOOL readInfo) override;
    void ReleaseImages() override;
    void RedrawPicture() override;
    CImageManager* GetEngine() override { return engine_.get(); }
    void SetZoom(float zoom) override;
    void ZoomToFit() override;
    float GetZoom() const override;
    void FlipHorizontal() override;
    void FlipVertical() override;

    void UpdateImageLayout();
    void SetScrollRanges(int width, int height);

    // The scroll bars' requests (what a click on an arrow, the track or the thumb asks).
    void OnHScroll(imaging::ScrollRequest request, int trackPosition = 0);
    void OnVScroll(imaging::ScrollRequest request, int trackPosition = 0);

    // For tests and the frame's layout: the area inside the scroll bars, the picture
    // window and the bars' states.
    QWidget* ClientArea() const { return client_; }
    QWidget* PictureWindow() const { return picture_; }
    const imaging::ScrollAxis& HorizontalAxis() const { return horizontal_; }
    const imaging::ScrollAxis& VerticalAxis() const { return vertical_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct EngineDeleter
    {
        void operator()(CImageManager* engine) const;
    };

    void PlaceChildren();
    void PaintClient();
    void ScrollContent(int dx, int dy);
    void SyncBar(QScrollBar* bar, const imaging::ScrollAxis& axis);
    void OnBarAction(QScrollBar* bar, int action);

    Services& services_;
    std::unique_ptr<CImageManager, EngineDeleter> engine_;
    float zoom_ = 1.0f;
    QPoint dragStart_;
    QWidget* client_ = nullptr;
    QWidget* picture_ = nullptr;
    QScrollBar* horizontalBar_ = nullptr;
    QScrollBar* verticalBar_ = nullptr;
    imaging::ScrollAxis horizontal_;
    imaging::ScrollAxis vertical_;
    bool syncing_ = false; // the bars are being set from the axes, not by the user
};
