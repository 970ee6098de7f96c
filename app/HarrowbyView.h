// The picture view: draws the engine's display picture, scrolls it, hands the mouse to the
// engine by the document's tool, offers "Crop" in crop mode and owns the adjustment worker.
#pragma once

#include "app/AdjustWorker.h"
#include "platform/ui/MessageWindow.h"
#include "services/ShellServices.h"

#include <QAbstractScrollArea>

#include <memory>

class CImageManager;
class CSkinMenu;
class QPrinter;
class Services;

class CHarrowbyView : public QAbstractScrollArea, public MessageWindow, public IHarrowbyView
{
public:
    static constexpr UINT ID_CROP = 32773;
    static constexpr UINT kIdFilePrint = 0xE107;

    struct Options
    {
        // Off in tests that drive the worker's steps themselves.
        bool startWorker = true;
        AdjustWorker::Render render;
    };

    CHarrowbyView(CImageManager& engine, Services& services, QWidget* parent = nullptr);
    CHarrowbyView(
        CImageManager& engine, Services& services, const Options& options, QWidget* parent);
    // Stops and joins the worker; a render under way finishes first.
    ~CHarrowbyView() override;

    QWidget* GetWidget() override { return this; }
    // Scroll sizes from the picture and zoom, without telling the tool bar.
    void OnUpdate();
    void UpdateScrollSizes() override;
    void Repaint() override;
    void SetScrollOffset(Qt::Orientation axis, int offset) override;

    void OnLButtonDown(Qt::MouseButtons buttons, QPoint point) override;
    void OnMouseMove(Qt::MouseButtons buttons, QPoint point) override;
    void OnLButtonDblClk(Qt::MouseButtons buttons, QPoint point) override;
    void OnLButtonUp(Qt::MouseButtons buttons, QPoint point) override;

    // Printing: with the print dialog, straight to the printer, or into the preview.
    void OnFilePrint();
    void OnFilePrintDirect();
    void OnFilePrintPreview();
    // Draws on the printer's pages, as the view draws on the screen.
    void PrintTo(QPrinter& printer);

    // The menu's "Crop": crops to the selection and ends crop mode.
    void OnCropCommand();
    LRESULT OnDisplayUpdated(WPARAM, LPARAM);

    AdjustWorker& Worker() { return *worker_; }
    QSize ContentSize() const { return content_; }
    CSkinMenu& ContextMenu() { return *menu_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void SetContentSize(QSize size);
    void ApplyScrollRanges();
    int ToolMode();
    void RunRulerProperties();

    CImageManager& engine_;
    Services& services_;
    QSize content_ {100, 100};
    CSkinMenu* menu_ = nullptr;
    std::unique_ptr<AdjustWorker> worker_;
};
