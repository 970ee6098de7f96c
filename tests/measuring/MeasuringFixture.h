// The measuring panels' test bench: a real picture engine with a loaded picture and the
// real measurement library, the panels' services with a document that keeps its mouse
// mode, a main frame and a live overlay that record what is posted to them, and clicks
// delivered as a user's.
#pragma once

#include "measuring/LayerDlg.h"
#include "picture/ImageManager.h"
#include "platform/ui/MessageBox.h"
#include "services/Services.h"
#include "support/WidgetTestSupport.h"
#include "tests/measure/MeasureTestSupport.h"
#include "tests/picture/PictureTestSupport.h"

#include <QAbstractButton>

#include <memory>

namespace measuring_test {

// The owned engine is released through CImageManager::DeleteInstance, which pairs with the
// NewInstance call in SetUp.
struct ManagerDeleter
{
    void operator()(CImageManager* m) const { CImageManager::DeleteInstance(m); }
};
using Manager = std::unique_ptr<CImageManager, ManagerDeleter>;

// Keeps only the tool mode, starting at kToolPan; opening returns 0 and the other setters do
// nothing.
class ModeDocument final : public IHarrowbyDoc
{
public:
    BOOL OnOpenDocument(const char*, OpenOrigin) override { return 0; }
    int GetToolMode() const override { return mode; }
    void SetToolMode(int m) override { mode = m; }
    int GetOpenRequestIndex() const override { return 0; }
    void SetOpenRequestIndex(int) override { }
    void SetIgnoreNextOpen(BOOL) override { }
    int mode = kToolPan;
};

// Records what is posted to it. GetPrintLayout always returns nullptr and SetPrintLayout discards
// its argument, so no layout is kept here.
class RecordingFrame final : public RecordingParent, public IMainFrame
{
public:
    QWidget* GetWidget() override { return this; }
    void SetFullScreen(BOOL) override { }
    BOOL IsFullScreen() const override { return 0; }
    void SetComparisonMode(BOOL) override { }
    BOOL IsComparisonMode() const override { return 0; }
    void SetMultiViewMode(BOOL) override { }
    BOOL IsMultiViewMode() const override { return 0; }
    void RefreshCameraList() override { }
    IPrintLayoutDlg* GetPrintLayout() override { return nullptr; }
    void SetPrintLayout(IPrintLayoutDlg*) override { }
};

// Records what is posted to it, reports no scroll bars and ignores every mouse call, so only
// posted messages can be checked.
class RecordingOverlay final : public RecordingParent, public ILiveOverlayDlg
{
public:
    QWidget* GetWidget() override { return this; }
    HWND GetHandle() const override { return GetSafeHwnd(); }
    void ZoomIn() override { }
    void ZoomOut() override { }
    void ZoomActual() override { }
    void ZoomFit() override { }
    void LayoutFromImageSize() override { }
    void LayoutFromShowRect() override { }
    // Both outputs are written without a null check, so callers must pass valid pointers.
    void GetScrollFlags(int* h, int* v) const override
    {
        *h = 0;
        *v = 0;
    }
    void OnLButtonDown(Qt::MouseButtons, QPoint) override { }
    void OnLButtonUp(Qt::MouseButtons, QPoint) override { }
    void OnLButtonDblClk(Qt::MouseButtons, QPoint) override { }
    void OnMouseMove(Qt::MouseButtons, QPoint) override { }
};

// A user's click: press and release in the middle.
inline void Click(QAbstractButton* button)
{
    ASSERT_NE(button, nullptr);
    const QPoint middle = button->rect().center();
    Press(button, middle);
    Release(button, middle);
}

class MeasuringTest : public MeasureFacadeTest
{
protected:
    // The test picture is saved before the engine exists, so LoadPicture can load it later. The
    // layer panel is built only after the document, frame and overlay are bound, and is then bound
    // into the same services.
    void SetUp() override
    {
        MeasureFacadeTest::SetUp();
        CxImage picture = picture_test::FlatPicture(200, 150, 120);
        ASSERT_TRUE(picture.Save(folder_.File("p.bmp"), ImageFormat::Bmp));
        engine_.reset(CImageManager::NewInstance());
        engine_->CreateMeasure(&view_);
        engine_->SetOverlayWnd(&overlay_);
        services_.BindDocument(&document_);
        services_.BindMainFrame(&frame_);
        services_.BindLiveOverlay(&overlay_);
        layers_ = std::make_unique<CLayerDlg>(*engine_, services_);
        services_.BindLayerPanel(layers_.get());
    }
    void TearDown() override
    {
        // Services are unbound first so nothing reaches the panel or engine while they go. The
        // layer panel is destroyed before the engine, since it was built from *engine_.
        services_.UnbindAll();
        layers_.reset();
        engine_.reset();
        MeasureFacadeTest::TearDown();
    }
    void LoadPicture() { ASSERT_EQ(engine_->LoadImage(folder_.File("p.bmp").c_str(), true), 1); }

    picture_test::TempFolder folder_;
    // A plain widget that the measure library is created on.
    QWidget view_;
    RecordingOverlay overlay_;
    RecordingFrame frame_;
    ModeDocument document_;
    Services services_;
    Manager engine_;
    std::unique_ptr<CLayerDlg> layers_;
};

} // namespace measuring_test
