// The live tool bar: the narrow column right of the live picture with the live zoom on
// top and the buttons of the live picture below it: zoom in, zoom out, 1:1, zoom fit, full
// screen, camera crop and restore, horizontal and vertical flip, comparison mode and the
// black background. Every zoom goes to the live window and the overlay together and, in
// comparison mode, to the comparison pane.
//
// Made by the main frame with the live windows and placed over the tool column, where the
// frame shows it on the Capture tab:
//     auto* bar = new CLiveToolBarDlg(engine, services, frame);
// It binds itself as the services' live tool bar and unbinds when it dies (unless
// something else was bound meanwhile). UI thread only.
#pragma once

#include "camera/LiveToolBarLayout.h"
#include "platform/ui/MessageWindow.h"
#include "services/CameraServices.h"

#include <QImage>
#include <QWidget>

#include <array>

class CImageManager;
class CSkinButton;
class QLabel;
class Services;

class CLiveToolBarDlg : public QWidget, public MessageWindow, public ILiveToolBarDlg
{
public:
    static constexpr int IDD = 584;
    static constexpr int IDC_ZOOM_TEXT = 1320;
    static constexpr int IDC_FLIP_H = 1047;
    static constexpr int IDC_FLIP_V = 1048;
    static constexpr int IDC_ZOOM_IN = 1004;
    static constexpr int IDC_ZOOM_OUT = 1007;
    static constexpr int IDC_ZOOM_ACTUAL = 1006;
    static constexpr int IDC_ZOOM_FIT = 1005;
    static constexpr int IDC_FULL_SCREEN = 1221;
    static constexpr int IDC_CROP = 1082;
    static constexpr int IDC_RESTORE = 1083;
    static constexpr int IDC_COMPARISON = 1316;
    static constexpr int IDC_BLACK_GROUND = 1317;
    // Hidden twins of the flips that skip the bar's own camera test.
    static constexpr int IDC_FLIP_H_ANY = 1008;
    static constexpr int IDC_FLIP_V_ANY = 1009;
    static constexpr int kButtonCount = 13;
    static constexpr int kButtonSize = 24;

    CLiveToolBarDlg(CImageManager& engine, Services& services, QWidget* parent = nullptr);
    ~CLiveToolBarDlg() override;

    // ---- ILiveToolBarDlg ----
    QWidget* GetWidget() override { return this; }
    // "%.1f%%" of zoom x 100 in the label on top.
    void ShowZoomPercent(float zoom) override;
    // Every button enabled with a camera (model code other than -1), disabled without.
    void EnableByCamera() override;
    void UpdateFlipChecks() override;
    void SyncViewZoom() override;

    CSkinButton& Button(int id);
    QString ZoomText() const;

    // ---- handlers ----
    void OnZoomIn();
    void OnZoomOut();
    void OnZoomActual();
    void OnZoomFit();
    void OnFullScreen();
    void OnCrop();
    void OnRestore();
    void OnFlipHorizontal(bool testCamera = true);
    void OnFlipVertical(bool testCamera = true);
    void OnComparison();
    void OnBlackGround();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    enum class Zoom
    {
        In,
        Out,
        Actual,
        Fit,
    };
    static bool CameraRunning();
    void ApplyZoom(Zoom zoom);
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam);

    CImageManager& engine_;
    Services& services_;
    QImage background_;
    QLabel* zoomText_ = nullptr;
    std::array<CSkinButton*, kButtonCount> buttons_ {};
};
