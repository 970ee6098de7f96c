// The fluorescence colour combining panel.
#include "imaging/FluoCombineDlg.h"

#include "controls/SkinBitmap.h"
#include "controls/SkinButton.h"
#include "controls/SkinComboBox.h"
#include "controls/SkinSlider.h"
#include "imaging/PanelFont.h"
#include "picture/ImageManager.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ResourceFiles.h"
#include "resources/MessageIds.h"
#include "resources/ResourceIds.h"
#include "services/Services.h"

#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>

#include <algorithm>

namespace {

// A private message that the worker posts when summing ends. Its WPARAM carries the job number.
constexpr UINT kCombineDone = WM_USER + 1;

// The panel's places are those of its dialog template, in dialog units of its 8-point
// font: 3 pixels across per 2 units, 13 down per 8.
QRect Dlu(int x, int y, int width, int height)
{
    // Integer division truncates. For example, Dlu(10, 9, 46, 12) gives x 15, y 14 (117/8), width
    // 69 and height 19 (156/8).
    const auto across = [](int units) { return units * 3 / 2; };
    const auto down = [](int units) { return units * 13 / 8; };
    return QRect(across(x), down(y), across(width), down(height));
}

std::string Encode(const QString& path)
{
    // Converts to and from the local 8-bit file name encoding, which the image manager's
    // std::string paths use.
    return QFile::encodeName(path).toStdString();
}

QString Decode(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

const ChannelColor kWhite {550, 550, 255, 255, 255};

} // namespace

CFluoCombineDlg::CFluoCombineDlg(Services& services, CImageManager& shared, QWidget* parent)
    : QWidget(parent)
    , services_(services)
    , shared_(shared)
    , colours_(3, kWhite)
{
    // Every child's object name is its numeric id, which is how Control(id) finds it.
    setObjectName(QString::number(IDD));
    setFont(imaging::PanelFont());
    resize(Dlu(0, 0, 132, 189).size());
    background_ = SkinBitmap::LoadFile(QStringLiteral("panel_small_bg.bmp"));
    CImageManager::GetDyeTable(dyeTable_);
    CImageManager::GetDyeNameList(dyeNames_);

    const auto makeButton = [this](int id, UINT text, QRect place, ButtonBehaviour behaviour) {
        auto* button = new CSkinButton(this, behaviour);
        button->SetDlgCtrlID(id);
        button->setObjectName(QString::number(id));
        if (text)
            button->setText(LoadString(text));
        button->setGeometry(place);
        return button;
    };
    const auto makeLabel = [this](int id, UINT text, QRect place) {
        auto* label = new QLabel(text ? LoadString(text) : QString(), this);
        label->setObjectName(QString::number(id));
        label->setGeometry(place);
        return label;
    };

    start_ = makeButton(IDC_START, IDS_FLUO_START, Dlu(10, 9, 46, 12), ButtonBehaviour::PushButton);
    closeAll_ = makeButton(
        IDC_CLOSE_ALL, IDS_FLUO_CLOSE_ALL, Dlu(75, 9, 46, 12), ButtonBehaviour::PushButton);
    for (CSkinButton* button : {start_, closeAll_})
        button->SetBitmaps(194, 196, 195, 197, 0, 0, 0, 0, 4);
    positionLabel_ = makeLabel(1442, IDS_FLUO_POSITION, Dlu(7, 38, 28, 8));
    const QRect positionPlaces[]
        = {Dlu(43, 25, 30, 17), Dlu(88, 25, 30, 17), Dlu(43, 45, 30, 17), Dlu(88, 45, 30, 17)};
    const QRect clearPlaces[]
        = {Dlu(71, 29, 9, 8), Dlu(117, 29, 9, 8), Dlu(71, 49, 9, 8), Dlu(117, 49, 9, 8)};
    // The ids run consecutively from IDC_POSITION_FIRST and IDC_CLEAR_FIRST. The WM_COMMAND
    // handler subtracts these bases to get back the pane index.
    for (int i = 0; i < imaging::kChannelCount; ++i) {
        positions_[i]
            = makeButton(IDC_POSITION_FIRST + i, 0, positionPlaces[i], ButtonBehaviour::CheckBox);
        positions_[i]->SetBitmaps(694, 696, 694, 695, 0, 0, 0, 0, 4);
        clears_[i]
            = makeButton(IDC_CLEAR_FIRST + i, 0, clearPlaces[i], ButtonBehaviour::PushButton);
        clears_[i]->SetBitmaps(697, 699, 697, 703, 0, 0, 0, 0, 4);
    }

    slider_ = new CSkinSlider(this);
    slider_->SetDlgCtrlID(IDC_SLIDER);
    slider_->setObjectName(QString::number(IDC_SLIDER));
    slider_->setGeometry(Dlu(1, 77, 130, 9));
    slider_->SetBitmapChannel(645, 645, 0, CSkinSlider::kColourAtPoint, 0, 0);
    slider_->SetBitmapThumb(165, 165, 0, CSkinSlider::kColourAtPoint, 0, 0);
    // The slider positions index dyeNames_. With an empty name list, max(0, -1) leaves a range of
    // 0..0.
    slider_->SetRange(0, std::max(0, int(dyeNames_.size()) - 1), 0);

    for (int i = 0; i < 7; ++i) {
        swatches_[i] = new QFrame(this);
        swatches_[i]->setObjectName(QString::number(IDC_SWATCH_FIRST + i));
        swatches_[i]->setFrameStyle(QFrame::Box | QFrame::Sunken);
        swatches_[i]->setGeometry(Dlu(8 + 16 * i, 89, 15, 15));
        // The frames let mouse presses pass through to the panel's mousePressEvent, which
        // hit-tests their geometry. Their colours are painted by paintEvent.
        swatches_[i]->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    currentLabel_ = makeLabel(1406, IDS_FLUO_CURRENT, Dlu(10, 113, 27, 8));
    currentSwatch_ = new QFrame(this);
    currentSwatch_->setObjectName(QString::number(IDC_CURRENT_SWATCH));
    currentSwatch_->setFrameStyle(QFrame::Box | QFrame::Plain);
    currentSwatch_->setGeometry(Dlu(42, 111, 18, 11));
    currentSwatch_->setAttribute(Qt::WA_TransparentForMouseEvents);
    currentText_ = makeLabel(IDC_CURRENT_TEXT, 0, Dlu(63, 113, 61, 8));
    currentText_->setText(QStringLiteral("RGB(255,255,255)"));
    dyeLabel_ = makeLabel(1398, IDS_FLUO_DYE_TYPE, Dlu(10, 125, 33, 8));

    dyeList_ = new CSkinComboBox(this);
    dyeList_->SetDlgCtrlID(IDC_DYE_LIST);
    dyeList_->setObjectName(QString::number(IDC_DYE_LIST));
    dyeList_->setGeometry(Dlu(10, 136, 110, 12));
    dyeList_->SetBitmaps(624, 625, 627, 626);
    dyeList_->SetTextLimit(25);

    optimizeBox_ = makeButton(IDC_OPTIMIZE, 0, Dlu(46, 156, 9, 8), ButtonBehaviour::CheckBox);
    optimizeBox_->SetBitmaps(180, 179, 0, 181, 0, 0, 0, 0, 4);
    optimizeLabel_ = makeLabel(1335, IDS_FLUO_OPTIMIZE, Dlu(57, 156, 28, 8));
    applyColor_ = makeButton(
        IDC_APPLY_COLOR, IDS_FLUO_APPLY_COLOR, Dlu(8, 170, 54, 12), ButtonBehaviour::PushButton);
    combineAll_ = makeButton(
        IDC_COMBINE_ALL, IDS_FLUO_COMBINE_ALL, Dlu(70, 170, 54, 12), ButtonBehaviour::PushButton);
    for (CSkinButton* button : {applyColor_, combineAll_})
        button->SetBitmaps(677, 676, 679, 678, 0, 0, 0, 0, 4);

    // Neither picker is shown. The image picker's selection still decides which file MakeParams
    // passes on, and the position picker mirrors the current position.
    imagePicker_ = new CSkinComboBox(this);
    imagePicker_->SetDlgCtrlID(IDC_IMAGE_LIST);
    imagePicker_->setObjectName(QString::number(IDC_IMAGE_LIST));
    imagePicker_->hide();
    positionPicker_ = new CSkinComboBox(this);
    positionPicker_->SetDlgCtrlID(IDC_POSITION_LIST);
    positionPicker_->setObjectName(QString::number(IDC_POSITION_LIST));
    for (UINT text :
        {IDS_FLUO_TOP_LEFT, IDS_FLUO_TOP_RIGHT, IDS_FLUO_BOTTOM_LEFT, IDS_FLUO_BOTTOM_RIGHT})
        positionPicker_->addItem(LoadString(text));
    positionPicker_->setCurrentIndex(0);
    positionPicker_->hide();

    progress_ = new QProgressBar(this);
    progress_->setGeometry(Dlu(8, 184, 116, 4));
    progress_->setTextVisible(false);
    // A range of 0..0 makes Qt show a busy indicator instead of a percentage.
    progress_->setRange(0, 0);
    progress_->hide();

    OnMessage(WM_COMMAND, [this](WPARAM wParam, LPARAM) -> LRESULT {
        // The high word of wParam is the notification code and the low word is the control id;
        // only clicks are acted on.
        if (((wParam >> 16) & 0xFFFF) != BN_CLICKED)
            return 0;
        const int id = int(wParam & 0xFFFF);
        if (id == IDC_START)
            OnStart();
        else if (id == IDC_CLOSE_ALL)
            OnCloseAll();
        else if (id == IDC_APPLY_COLOR)
            OnApplyColor();
        else if (id == IDC_COMBINE_ALL)
            OnCombineAll();
        else if (id == IDC_OPTIMIZE)
            SetOptimize(optimizeBox_->GetCheck() != 0);
        else if (id >= IDC_POSITION_FIRST && id < IDC_POSITION_FIRST + imaging::kChannelCount)
            SetPosition(id - IDC_POSITION_FIRST);
        else if (id >= IDC_CLEAR_FIRST && id < IDC_CLEAR_FIRST + imaging::kChannelCount)
            ClearPane(id - IDC_CLEAR_FIRST);
        return 0;
    });
    OnMessage(WM_COMBO_SELCHANGED, [this](WPARAM id, LPARAM) -> LRESULT {
        if (int(id) == IDC_DYE_LIST)
            ChooseDye(dyeList_->currentText());
        return 0;
    });
    const auto sliderMoved = [this](WPARAM id, LPARAM) -> LRESULT {
        if (int(id) == IDC_SLIDER)
            OnSliderMoved(slider_->GetPos());
        return 0;
    };
    // Both dragging and releasing the slider update the dye.
    OnMessage(WM_SKINSLIDER_DRAGGING, sliderMoved);
    OnMessage(WM_SKINSLIDER_RELEASED, sliderMoved);
    OnMessage(WM_IMAGELIST_CHANGED, [this](WPARAM, LPARAM) -> LRESULT {
        RefreshLists();
        return 0;
    });
    OnMessage(kCombineDone, [this](WPARAM job, LPARAM) -> LRESULT {
        // A job already waited for (and one before it) has nothing left to hand over.
        if (worker_.joinable() && job == WPARAM(job_))
            FinishCombine();
        return 0;
    });

    services_.ThumbnailStrip().AddListChangedReceiver(GetSafeHwnd());
    UpdateControls();
    UpdatePositionChecks();
    RefreshLists();
}

CFluoCombineDlg::~CFluoCombineDlg()
{
    // Waits for a running combine to finish; nothing asks it to stop.
    if (worker_.joinable())
        worker_.join();
}

QWidget* CFluoCombineDlg::Control(int id) const
{
    // Searches only direct children; it returns null when no child has that id.
    return findChild<QWidget*>(QString::number(id), Qt::FindDirectChildrenOnly);
}

void CFluoCombineDlg::UpdateControls()
{
    const imaging::FluoControlStates states = channels_.Controls();
    // While a combine runs, every control is greyed except the "Position:" label, which follows
    // only the synthesis state.
    const bool idle = !IsCombining();
    for (QWidget* control : std::initializer_list<QWidget*> {dyeList_, dyeLabel_, currentLabel_,
             currentText_, optimizeBox_, optimizeLabel_, applyColor_})
        control->setEnabled(states.dyeControls && idle);
    slider_->Enable(states.dyeControls && idle);
    start_->setEnabled(states.start && idle);
    closeAll_->setEnabled(states.positions && idle);
    positionLabel_->setEnabled(states.positions);
    for (int i = 0; i < imaging::kChannelCount; ++i) {
        positions_[i]->setEnabled(states.positions && idle);
        clears_[i]->setEnabled(states.clear[std::size_t(i)] && idle);
    }
    combineAll_->setEnabled(states.combineAll && idle);
    update();
}

void CFluoCombineDlg::UpdatePositionChecks()
{
    for (int i = 0; i < imaging::kChannelCount; ++i)
        positions_[i]->SetCheck(i == channels_.Position() ? 1 : 0);
    positionPicker_->setCurrentIndex(channels_.Position());
}

void CFluoCombineDlg::RefreshLists()
{
    imageList_.clear();
    services_.ThumbnailStrip().GetList().CopyFilesTo(imageList_);
    imagePicker_->clear();
    // Selection rule: with no earlier combine, the first row is chosen. Otherwise the row of the
    // last combined path is chosen, or no row when that file has left the list. For example, with
    // files a, b, combine and lastCombined_ set to combine, row 2 is chosen.
    int selected = lastCombined_.isEmpty() ? 0 : -1;
    for (int i = 0; i < int(imageList_.size()); ++i) {
        const QString& path = imageList_[std::size_t(i)];
        imagePicker_->addItem(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1));
        if (selected < 0 && path == lastCombined_)
            selected = i;
    }
    imagePicker_->setCurrentIndex(imageList_.empty() ? -1 : selected);

    dyeList_->blockSignals(true);
    dyeList_->clear();
    // The list is refilled in the table's order and then reset to Brightfield, so a refresh drops
    // any dye chosen before it.
    for (const auto& [name, colour] : dyeTable_)
        dyeList_->addItem(QString::fromStdString(name));
    dyeList_->blockSignals(false);
    SelectBrightfield();
}

void CFluoCombineDlg::SelectBrightfield()
{
    dyeList_->setCurrentIndex(dyeList_->findText(
        QString::fromLatin1(imaging::kBrightfieldDye), Qt::MatchExactly | Qt::MatchCaseSensitive));
    // When Brightfield is not among the hue names, the slider stays where it was.
    if (const auto index = imaging::HueIndexForDye(imaging::kBrightfieldDye, dyeTable_, dyeNames_))
        slider_->SetPos(*index);
    ApplyDyeChoice(imaging::SwatchKind::DyeColour);
}

void CFluoCombineDlg::ApplyDyeChoice(imaging::SwatchKind kind)
{
    const auto choice = imaging::DyeChoice(Encode(dyeList_->currentText()), kind, dyeTable_);
    // An unknown dye leaves the colour, the swatch and the text unchanged.
    if (!choice)
        return;
    colours_[0] = *choice;
    current_ = QColor(choice->red, choice->green, choice->blue);
    currentText_->setText(
        QString::asprintf("RGB(%03d,%03d,%03d)", choice->red, choice->green, choice->blue));
    update();
}

void CFluoCombineDlg::ChooseDye(const QString& name)
{
    const int row = dyeList_->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // A name missing from the list changes nothing, including the slider.
    if (row < 0)
        return;
    if (dyeList_->currentIndex() != row)
        dyeList_->setCurrentIndex(row);
    if (const auto index = imaging::HueIndexForDye(Encode(name), dyeTable_, dyeNames_))
        slider_->SetPos(*index);
    ApplyDyeChoice(imaging::SwatchKind::DyeColour);
}

void CFluoCombineDlg::OnSliderMoved(int index)
{
    if (index < 0 || index >= int(dyeNames_.size()))
        return;
    const QString name = QString::fromStdString(dyeNames_[std::size_t(index)]);
    // A drag that stays on the current dye returns here. This keeps any pure colour a swatch
    // forced, which ApplyDyeChoice would otherwise overwrite with the dye's own colour.
    if (dyeList_->currentText() == name)
        return;
    const int row = dyeList_->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (row < 0)
        return;
    dyeList_->setCurrentIndex(row);
    ApplyDyeChoice(imaging::SwatchKind::DyeColour);
}

void CFluoCombineDlg::ChooseSwatch(int swatch)
{
    // Accepts a click only when the dye controls would be enabled: not combining, and the current
    // pane loaded and untinted.
    if (swatch < 0 || swatch >= int(imaging::Swatches().size()) || IsCombining()
        || !channels_.Controls().dyeControls)
        return;
    const imaging::Swatch& chosen = imaging::Swatches()[std::size_t(swatch)];
    const int row = dyeList_->findText(
        QString::fromLatin1(chosen.dye), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (row < 0)
        return;
    dyeList_->setCurrentIndex(row);
    if (const auto index = imaging::HueIndexForDye(chosen.dye, dyeTable_, dyeNames_))
        slider_->SetPos(*index);
    // For PureRed and PureMagenta swatches, the swatch's forced colour replaces the dye's own
    // colour.
    ApplyDyeChoice(chosen.kind);
    dyeList_->update();
}

void CFluoCombineDlg::SetOptimize(bool on)
{
    // The flag is read by MakeParams for both Apply Color and Combine All.
    optimize_ = on;
    optimizeBox_->SetCheck(on ? 1 : 0);
}

void CFluoCombineDlg::SetPosition(int position)
{
    // Refused while combining, since the worker is then working on the panes' engines.
    if (IsCombining())
        return;
    channels_.SetPosition(position);
    UpdateControls();
    UpdatePositionChecks();
}

IImagePaneDlg* CFluoCombineDlg::PaneAt(int index)
{
    std::vector<IImagePaneDlg*> panes;
    // The panes are fetched again on each call. An index outside the returned list gives null.
    services_.MultiView().GetPanes(panes);
    return index >= 0 && index < int(panes.size()) ? panes[std::size_t(index)] : nullptr;
}

FluoCombineParams CFluoCombineDlg::MakeParams(bool optimize) const
{
    FluoCombineParams params;
    params.optimize = optimize ? 1 : 0;
    const int selected = imagePicker_->currentIndex();
    // The file list holds at most one path: the hidden picker's selection. It is empty when
    // nothing is selected.
    if (selected >= 0 && selected < int(imageList_.size()))
        params.files.push_back(Encode(imageList_[std::size_t(selected)]));
    params.colours = colours_;
    return params;
}

bool CFluoCombineDlg::LoadChannel(const QString& path)
{
    IImagePaneDlg* pane = PaneAt(channels_.Position());
    // A missing pane, an empty path or a failed load leaves the channel state untouched.
    if (!pane || path.isEmpty() || !pane->LoadFile(path, 0))
        return false;
    lastLoaded_ = path;
    services_.MainFrame().SetMultiViewMode(1);
    // Marks the pane as loaded and untinted, starts the synthesis and moves the position on.
    channels_.TakeOver();
    shared_.SetFluoSynthesis(1);
    UpdateControls();
    UpdatePositionChecks();
    return true;
}

void CFluoCombineDlg::OnStart()
{
    if (IsCombining())
        return;
    // The position goes back to pane 0 even when the check below then stops the start.
    channels_.SetPosition(0);
    UpdatePositionChecks();
    if (imageList_.empty()) {
        AfxMessageBox(IDS_FLUO_NO_IMAGES);
        return;
    }
    QString path = openedPath_;
    // Falls back to the shared manager's current picture when no picture has been reported as
    // opened.
    if (path.isEmpty()) {
        ImageInfo info;
        shared_.GetImageInfo(&info);
        path = Decode(info.path);
    }
    LoadChannel(path);
}

void CFluoCombineDlg::OnImageOpened(const QString& path)
{
    openedPath_ = path;
    const auto found = std::find(imageList_.begin(), imageList_.end(), path);
    // A path that is not in the thumbnail list leaves the picker with no selection.
    imagePicker_->setCurrentIndex(found == imageList_.end() ? -1 : int(found - imageList_.begin()));
}

void CFluoCombineDlg::OnImageOpenedActive()
{
    // The panes are being summed: a picture opened now waits for the next synthesis.
    if (IsCombining())
        return;
    LoadChannel(openedPath_);
}

void CFluoCombineDlg::OnApplyColor()
{
    if (IsCombining() || !channels_.Controls().dyeControls)
        return;
    IImagePaneDlg* pane = PaneAt(channels_.Position());
    if (!pane || !pane->GetEngine())
        return;
    const FluoCombineParams params = MakeParams(optimize_);
    // On failure, neither the pane nor the channel state changes.
    if (!shared_.ColorizeWithDye(&params, pane->GetEngine(), 1))
        return;
    pane->RedrawPicture();
    // Records the tint and moves the position to the next pane.
    channels_.MarkColoured();
    UpdateControls();
    UpdatePositionChecks();
}

void CFluoCombineDlg::ClearPane(int pane)
{
    if (pane < 0 || pane >= imaging::kChannelCount || IsCombining())
        return;
    if (IImagePaneDlg* target = PaneAt(pane)) {
        target->ReleaseImages();
        target->RedrawPicture();
    }
    // The channel state is updated even when the multi-view has no pane at that index.
    channels_.Clear(pane);
    services_.MainFrame().SetMultiViewMode(1);
    if (!channels_.AnyLoaded()) {
        shared_.SetFluoSynthesis(0);
        services_.MainFrame().SetMultiViewMode(0);
        UpdatePositionChecks();
    }
    UpdateControls();
}

void CFluoCombineDlg::OnCloseAll()
{
    if (IsCombining())
        return;
    for (int i = 0; i < imaging::kChannelCount; ++i)
        if (IImagePaneDlg* pane = PaneAt(i)) {
            pane->ReleaseImages();
            if (QWidget* widget = pane->GetWidget())
                widget->update();
        }
    channels_.CloseAll();
    services_.MainFrame().SetMultiViewMode(0);
    shared_.SetFluoSynthesis(0);
    UpdateControls();
}

BOOL CFluoCombineDlg::OnCombineAll()
{
    if (IsCombining())
        return 0;
    const int slash = lastLoaded_.lastIndexOf(QLatin1Char('/'));
    const int dot = lastLoaded_.lastIndexOf(QLatin1Char('.'));
    // Needs a '/' and a '.' after it. An empty path, or one like "/data/v1.2/img", fails here. For
    // "/data/a/img.tif" the sum is named "/data/a/combine.tif".
    if (slash < 0 || dot < slash) {
        AfxMessageBox(IDS_COMBINE_FAILED);
        return 0;
    }
    // The sum takes this name, or the first free "_1", "_2", ... of it, when it is written.
    std::string out
        = Encode(lastLoaded_.left(slash + 1) + QStringLiteral("combine") + lastLoaded_.mid(dot));
    // The worker fills this with the name actually written.
    output_.clear();

    // The untinted panes become plain colour pictures, their levels stretched as a tinted
    // pane's are when Optimize is ticked.
    FluoCombineParams params = MakeParams(optimize_);
    // The untinted panes are converted with kWhite, so the dye chosen in the panel does not tint
    // them.
    params.colours[0] = kWhite;
    std::vector<CImageManager*> convert;
    std::vector<CImageManager*> engines;
    // Example: pane 0 tinted, pane 1 loaded but untinted, pane 3 empty. Then all of pane 0 and
    // pane 1 are summed, and only pane 1 is converted first.
    for (int i = 0; i < imaging::kChannelCount; ++i) {
        if (!channels_.Loaded(i))
            continue;
        IImagePaneDlg* pane = PaneAt(i);
        CImageManager* engine = pane ? pane->GetEngine() : nullptr;
        if (!engine)
            continue;
        engines.push_back(engine);
        if (!channels_.Coloured(i))
            convert.push_back(engine);
    }

    result_ = 0;
    trueColourGif_ = false;
    const HWND self = GetSafeHwnd();
    // Each run gets a new number, which the worker posts back with its notice.
    const WPARAM job = ++job_;
    // The worker writes result_, trueColourGif_ and output_. The UI thread reads them only in
    // FinishCombine, after joining the worker.
    worker_
        = std::thread([this, self, job, params = std::move(params), convert = std::move(convert),
                          engines = std::move(engines), out = std::move(out)] {
              for (CImageManager* engine : convert)
                  shared_.ColorizeWithDye(&params, engine, 0);
              bool trueColourGif = false;
              result_ = shared_.SumImages(engines, out, &trueColourGif, &output_);
              trueColourGif_ = trueColourGif;
              // Reports through the saved window handle instead of touching widgets from the
              // worker thread.
              PostMessage(self, kCombineDone, job);
          });
    progress_->show();
    UpdateControls();
    return 1;
}

void CFluoCombineDlg::WaitForCombine()
{
    if (!worker_.joinable())
        return;
    worker_.join();
    // Its notice, still queued, finds no worker and is dropped: the program is closing,
    // so the file is neither opened nor reported.
    progress_->hide();
    UpdateControls();
}

void CFluoCombineDlg::CompleteCombine()
{
    if (worker_.joinable())
        FinishCombine();
}

void CFluoCombineDlg::FinishCombine()
{
    // The join must come first, because the result fields are written by the worker.
    worker_.join();
    progress_->hide();
    for (int i = 0; i < imaging::kChannelCount; ++i)
        if (channels_.Loaded(i))
            if (IImagePaneDlg* pane = PaneAt(i))
                if (QWidget* widget = pane->GetWidget())
                    widget->update();
    const int result = result_;
    // A result of -1 means the sizes did not match; any other value except 1 is a general failure.
    // In either case the panes stay loaded, so the combine can be started again.
    if (result != 1) {
        UpdateControls();
        AfxMessageBox(result == -1 ? IDS_SIZE_NOT_MATCH : IDS_COMBINE_FAILED);
        return;
    }
    if (trueColourGif_)
        CImageManager::ShowTrueColourGifNotice();
    for (int i = 0; i < imaging::kChannelCount; ++i)
        if (channels_.Loaded(i))
            if (IImagePaneDlg* pane = PaneAt(i))
                pane->ReleaseImages();
    // Clears every pane's state and sends the position back to pane 0.
    channels_.Combined();
    UpdatePositionChecks();
    shared_.SetFluoSynthesis(0);
    UpdateControls();
    // Adds the sum to the strip, replacing any entry of the same name, then opens it.
    // lastCombined_ is set before RefreshLists so that the picker selects the new file.
    const QString out = Decode(output_);
    services_.ThumbnailStrip().GetList().AddOrReplaceFile(out, 1);
    services_.ThumbnailStrip().RefreshStrip();
    services_.Document().OnOpenDocument(output_.c_str(), OpenOrigin::ToolResult);
    services_.MainFrame().SetMultiViewMode(0);
    services_.ThumbnailStrip().HighlightCurrentImage(0);
    lastCombined_ = out;
    RefreshLists();
    update();
}

QRect CFluoCombineDlg::SwatchRect(int swatch) const
{
    // Callers pass 0..6; the index is not checked.
    return swatches_[swatch]->geometry();
}

void CFluoCombineDlg::mousePressEvent(QMouseEvent* event)
{
    // A left press picks the first swatch whose frame contains the point. The event is still
    // passed on to QWidget.
    if (event->button() == Qt::LeftButton)
        for (int i = 0; i < 7; ++i)
            if (SwatchRect(i).contains(event->position().toPoint())) {
                ChooseSwatch(i);
                break;
            }
    QWidget::mousePressEvent(event);
}

void CFluoCombineDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!background_.isNull())
        painter.drawImage(rect(), background_);
    const auto& swatches = imaging::Swatches();
    for (int i = 0; i < 7; ++i) {
        const auto& rgb = swatches[std::size_t(i)].rgb;
        painter.fillRect(SwatchRect(i), QColor(rgb[0], rgb[1], rgb[2]));
    }
    // The current swatch shows current_, which ApplyDyeChoice sets.
    painter.fillRect(currentSwatch_->geometry(), current_);
}
