// The document's open.
#include "app/HarrowbyDoc.h"

#include "app/OpenRoute.h"
#include "picture/ImageManager.h"
#include "platform/ui/MessageBox.h"
#include "resources/ResourceIds.h"
#include "services/Services.h"

#include <QMetaObject>

CHarrowbyDoc::CHarrowbyDoc(CImageManager& engine, Services& services, QObject* parent)
    : QObject(parent)
    , engine_(engine)
    , services_(services)
{ }

CHarrowbyDoc::~CHarrowbyDoc() = default;

bool CHarrowbyDoc::IsShown(const char* path) const
{
    if (!path || !*path || !engine_.HasImage())
        return false;
    ImageInfo info;
    engine_.GetImageInfo(&info);
    return info.path == path;
}

template <class Call>
void CHarrowbyDoc::Later(Call call)
{
    QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
}

BOOL CHarrowbyDoc::OnOpenDocument(const char* path, OpenOrigin origin)
{
    shell::OpenRequest request;
    request.origin = origin;
    request.fluoSynthesis = engine_.IsFluoSynthesis() != 0;
    request.ignoreNextOpen = ignoreNextOpen_ != 0;
    request.captureTabShown = services_.ManageView().GetCurrentTab() == IManageView::kCaptureTab;
    request.printLayoutOpen = services_.MainFrame().GetPrintLayout() != nullptr;
    request.pictureShown = IsShown(path);
    request.unsavedEdits = engine_.IsSaved() == 0;
    const shell::OpenPlan plan = shell::PlanOpen(request);
    if (plan.clearIgnoreNextOpen)
        ignoreNextOpen_ = 0;

    const QString target = path ? QString::fromUtf8(path) : QString();
    switch (plan.route) {
    case shell::OpenRoute::Swallow:
        return 0;
    case shell::OpenRoute::NotifyCombine:
        Later([this, target] {
            services_.FluoCombinePanel().OnImageOpened(target);
            services_.FluoCombinePanel().OnImageOpenedActive();
        });
        return 0;
    case shell::OpenRoute::AddToPrintLayout:
        // The layout is asked afresh when the call runs: it may have closed meanwhile.
        Later([this, target] {
            if (IPrintLayoutDlg* layout = services_.MainFrame().GetPrintLayout())
                layout->AddImage(target);
        });
        return 0;
    case shell::OpenRoute::KeepShown:
        return 1;
    case shell::OpenRoute::AskThenLoad:
        if (!SaveModified())
            return 0;
        break;
    case shell::OpenRoute::Load:
        break;
    }

    const BOOL loaded = engine_.LoadImage(path, 1) ? 1 : 0;
    if (loaded && engine_.GetOpenNotify()) {
        lastPicturePath_ = path;
        Later([this, target] { services_.FluoCombinePanel().OnImageOpened(target); });
    }
    ResetAfterLoad();
    return loaded;
}

BOOL CHarrowbyDoc::SaveModified()
{
    if (engine_.IsSaved())
        return 1;
    if (AfxMessageBox(IDS_ASK_SAVE_EDITED, MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return 0;
    // A save that did not happen (its dialog cancelled, the write failed) keeps the picture
    // with its edits, and whatever asked is given up.
    if (!services_.BrowseToolBar().SaveImageAs())
        return 0;
    engine_.SetSaved();
    return 1;
}

void CHarrowbyDoc::OnFileRenamed(const std::string& oldPath, const std::string& newPath)
{
    if (lastPicturePath_ == oldPath)
        lastPicturePath_ = newPath;
}

void CHarrowbyDoc::ResetAfterLoad()
{
    engine_.ZoomActual();
    services_.PictureView().UpdateScrollSizes();
    toolMode_ = kToolPan;
    services_.MeasureToolBar().ResetTools();
    services_.PictureView().Repaint();
    services_.ImageInfoPanel().ShowImageInfo();
    // Every open, whoever asked for it (Ctrl+O of a picture from another folder among
    // them): the strip marks and names what the view now shows, as the panel does.
    services_.ThumbnailStrip().HighlightCurrentImage(0);
    services_.ImageAdjustPanel().ResetSliders();
    services_.ImageLabelPanel().ClearLabel();
    services_.LayerPanel().RefreshLayerList();
}
