// The image manager's glue to the measurement library: the one measurement object, the
// window it draws on, tools and actions by code, counting and layers; and the ruler
// settings file.
#include "picture/ImageManager.h"

#include "picture/MeasureHolder.h"
#include "picture/RulerAttribute.h"
#include "platform/measure/ToolCodes.h"

#include <QAbstractScrollArea>

#include <new>

// ---------------------------------------------------------------- object and window

void CImageManager::CreateMeasure(QWidget* view)
{
    // Only the first call creates the object; later calls are ignored, even with another view.
    if (measure_)
        return;
    try {
        // A failed allocation leaves measure_ null, and pictureView_ is not recorded.
        measure_ = std::make_unique<CVlMeasureHolder>(view);
    } catch (const std::bad_alloc&) {
        return; // every measurement operation then does nothing
    }
    CVlMeasure::CreateCursor();
    pictureView_ = view;
    // A new object always starts in picture-view mode.
    measure_->SetMode(CVlMeasureHolder::kPictureView);
}

CVlMeasure* CImageManager::GetMeasure() const
{
    // The pointer stays owned by the manager, and it is null if creation failed.
    return measure_.get();
}

void CImageManager::SetOverlayWnd(QWidget* overlay)
{
    overlayWindow_ = overlay;
}

void CImageManager::SetMeasureWnd(int mode)
{
    // Any mode other than kPictureView selects the overlay window.
    QWidget* window
        = mode == CVlMeasureHolder::kPictureView ? pictureView_.data() : overlayWindow_.data();
    // Neither the window nor the mode changes when the chosen window is null.
    if (!measure_ || !window)
        return;
    measure_->SetMeasureWnd(window, mode);
    measure_->SetMode(mode);
}

int CImageManager::GetMeasureWndMode() const
{
    return measure_ ? measure_->GetMode() : CVlMeasureHolder::kPictureView;
}

void CImageManager::InvalidateMeasureWnd()
{
    // The counter is bumped before the checks, so the revision changes even when there is nothing
    // to repaint.
    ++overlayChanges_;
    if (!measure_)
        return;
    QWidget* window = measure_->GetMode() == CVlMeasureHolder::kPictureView ? pictureView_.data()
                                                                            : overlayWindow_.data();
    if (!window)
        return;
    // A scroll area paints its content on its viewport.
    if (auto* scrollArea = qobject_cast<QAbstractScrollArea*>(window))
        scrollArea->viewport()->update();
    window->update();
}

std::uint64_t CImageManager::OverlayRevision() const
{
    // A bump of either this manager's counter or the library's revision changes the sum.
    return overlayChanges_ + (measure_ ? measure_->Revision() : 0);
}

void CImageManager::ClearAllMeasurements()
{
    if (!measure_)
        return;
    // Both the measured units and the counters are cleared.
    measure_->DeleteAllUnit();
    measure_->ClearAllCompteurs();
}

// ---------------------------------------------------------------- tools and actions

bool CImageManager::MeasureReady() const
{
    // Tool, counting and scale calls need an image as well as the object. Layer calls need only
    // the object.
    return measure_ && HasImage();
}

BOOL CImageManager::SelectTool(unsigned code)
{
    // The tool and the selected item are recorded only when the library accepts the code.
    if (!MeasureReady() || !CVlMeasure::MenuItemEvent(code, measure_.get()))
        return 0;
    measureTool_ = int(code);
    measureItem_ = CVlMeasure::GetCurSelItem();
    return 1;
}

int CImageManager::RunMeasureAction(unsigned code)
{
    // The result is the library's result, or 0 when it is not ready.
    return MeasureReady() ? CVlMeasure::MenuItemEvent(code, measure_.get()) : 0;
}

int CImageManager::StartCalibrate()
{
    return RunMeasureAction(measure::kCodeCalibrate);
}

int CImageManager::OpenCalibrateTable()
{
    return RunMeasureAction(measure::kCodeCalibrationTable);
}

int CImageManager::ShowMeasurementsList()
{
    return RunMeasureAction(measure::kCodeMeasurementsList);
}

BOOL CImageManager::SelectLineTool()
{
    // These numeric codes go to MenuItemEvent unchanged, like the named codes further down.
    return SelectTool(2);
}

BOOL CImageManager::SelectRectangleTool()
{
    return SelectTool(3);
}

BOOL CImageManager::SelectTwoPointCircleTool()
{
    return SelectTool(4);
}

BOOL CImageManager::SelectThreePointCircleTool()
{
    return SelectTool(5);
}

BOOL CImageManager::SelectPolygonTool()
{
    return SelectTool(6);
}

BOOL CImageManager::SelectAngleTool()
{
    return SelectTool(7);
}

BOOL CImageManager::SelectCountTool()
{
    return SelectTool(8);
}

BOOL CImageManager::SelectAnnotateTool()
{
    return SelectTool(9);
}

BOOL CImageManager::SelectDefaultTool()
{
    return SelectTool(measure::kCodeSelect);
}

BOOL CImageManager::SelectDeleteTool()
{
    return SelectTool(15);
}

BOOL CImageManager::SelectArcTool()
{
    return SelectTool(18);
}

BOOL CImageManager::SelectDecimalTool()
{
    return SelectTool(measure::kCodeDecimal);
}

BOOL CImageManager::SelectParallelTool()
{
    return SelectTool(20);
}

BOOL CImageManager::SelectDiameterCircleTool()
{
    return SelectTool(21);
}

BOOL CImageManager::SelectConcentricCircleTool()
{
    return SelectTool(22);
}

BOOL CImageManager::SelectPerpendicularTool()
{
    return SelectTool(23);
}

BOOL CImageManager::SelectPolylineTool()
{
    return SelectTool(24);
}

BOOL CImageManager::SelectCountDlgTool()
{
    return SelectTool(measure::kCodeClassCount);
}

unsigned CImageManager::GetCurSelItem()
{
    if (!MeasureReady())
        return 0;
    // The cached item is refreshed from the library on each query.
    measureItem_ = CVlMeasure::GetCurSelItem();
    return measureItem_;
}

void CImageManager::ShowScaleLine(BOOL show)
{
    if (!MeasureReady())
        return;
    // The cached flag changes only when the library is ready to receive it.
    scaleLine_ = show;
    measure_->ScaleLine(show);
}

BOOL CImageManager::SetKeepItem(BOOL keep)
{
    if (!MeasureReady())
        return 0;
    keepItem_ = keep;
    // SetKeepItem is called on the class, not on measure_.
    CVlMeasure::SetKeepItem(keep);
    return 1;
}

float CImageManager::GetperPixelLength() const
{
    // The result is 0 when there is no object or no image, not the library's value.
    return MeasureReady() ? CVlMeasure::GetperPixelLength() : 0.0f;
}

// ---------------------------------------------------------------- counting

void CImageManager::SetCompteursWnd(HWND window)
{
    // The window is passed straight to the library when it is ready.
    if (MeasureReady())
        measure_->SetCompteursWnd(window);
}

void CImageManager::ClearAllCompteurs()
{
    if (MeasureReady())
        measure_->ClearAllCompteurs();
}

int CImageManager::SetCompteursColor(std::uint8_t classIndex)
{
    // Each counting call returns 0, or does nothing, unless both the object and an image exist.
    return MeasureReady() ? measure_->SetCompteursColor(classIndex) : 0;
}

void CImageManager::SetCompteursName(const std::vector<QString>& names)
{
    if (MeasureReady())
        measure_->SetCompteursName(names);
}

int CImageManager::ExportCompteursToExcel(const QString& path)
{
    return MeasureReady() ? measure_->ExportCompteursToExcel(path) : 0;
}

void CImageManager::GetCompteursInfo(std::vector<QString>& names, std::vector<int>& counts,
    std::vector<float>& values, std::uint8_t* currentClass)
{
    if (MeasureReady())
        measure_->GetCompteursInfo(names, counts, values, currentClass);
}

// ---------------------------------------------------------------- layers

int CImageManager::GetLayersNum()
{
    // Layer calls return 0, or do nothing, only when there is no measurement object.
    return measure_ ? measure_->GetLayersNum() : 0;
}

int CImageManager::NewLayer(const QString& name)
{
    return measure_ ? measure_->NewLayer(name) : 0;
}

int CImageManager::DeleteLayer(int index)
{
    return measure_ ? measure_->DeleteLayer(index) : 0;
}

int CImageManager::RenameLayer(int index, const QString& name)
{
    return measure_ ? measure_->RenameLayer(index, name) : 0;
}

void CImageManager::SetCurrentLayer(int index)
{
    if (measure_)
        measure_->SetCurrentLayer(index);
}

void CImageManager::SetLayerVisible(int index, BOOL visible)
{
    if (measure_)
        measure_->SetLayerVisible(index, visible);
}

void CImageManager::GetLayersName(std::vector<QString>& names)
{
    if (measure_)
        measure_->GetLayersName(names);
}

int CImageManager::GetCurrentLayerIndex()
{
    return measure_ ? measure_->GetCurrentLayerIndex() : 0;
}

int CImageManager::IsLayerVisible(int index)
{
    return measure_ ? measure_->IsLayerVisible(index) : 0;
}

int CImageManager::SaveLayersAndMsrs(const char* path)
{
    // A path is handed to the library, and the result is 0 when no object exists.
    return measure_ ? measure_->SaveLayersAndMsrs(path) : 0;
}

int CImageManager::LoadLayersAndMsrs(const char* path)
{
    return measure_ ? measure_->LoadLayersAndMsrs(path) : 0;
}

// ---------------------------------------------------------------- ruler settings file

void CImageManager::ReadRulerAttributes()
{
    // The tick spacing read from the file is replaced on the next zoom change, because
    // UpdateRulerTicks overwrites major and minor.
    picture::ReadRulerAttributeFile(picture::RulerAttributePath(), ruler_);
}

void CImageManager::WriteRulerAttributes()
{
    // A settings file that cannot be written keeps its old values; nothing to tell.
    picture::WriteRulerAttributeFile(picture::RulerAttributePath(), ruler_);
}
