// The Image page.
#include "imaging/ImagePageDlg.h"

#include "controls/PanelHeaderDlg.h"
#include "controls/SkinBitmap.h"
#include "controls/SkinButton.h"
#include "imaging/FluoCombineDlg.h"
#include "imaging/HdrDlg.h"
#include "imaging/ImageAdjustDlg.h"
#include "imaging/ImageLabelDlg.h"
#include "platform/ui/ResourceFiles.h"
#include "platform/ui/ShellOpen.h"
#include "resources/MessageIds.h"
#include "resources/ResourceIds.h"
#include "services/Services.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

namespace {

constexpr UINT kLogoBitmap = 640;
// LayoutPanels reads this size back from the label's width and height when it places the logo.
constexpr QSize kLogoSize {121, 41};

// The counting section's stand-in at the panel's own size, until the program hands the
// panel over: the page lays out as it will with it.
QWidget* MakePlaceholder(QWidget* parent, int id, int height)
{
    // The placeholder's parent is the counting header. SetCountPanel deletes it once the real
    // panel has taken its slot.
    auto* panel = new QWidget(parent);
    panel->setObjectName(QString::number(id));
    panel->resize(CImagePageDlg::kSectionWidth, height);
    return panel;
}

} // namespace

CImagePageDlg::CImagePageDlg(CImageManager& engine, Services& services, QWidget* parent)
    : QWidget(parent)
    , services_(services)
{
    setObjectName(QString::number(IDD));
    background_ = SkinBitmap::LoadFile(QStringLiteral("panel_bg.bmp"));

    logo_ = new QLabel(this);
    logo_->setObjectName(QString::number(IDC_LOGO));
    logo_->setPixmap(QPixmap::fromImage(SkinBitmap::Load(kLogoBitmap)));
    logo_->resize(kLogoSize);
    // The label ignores the mouse, so clicks on it reach the page's mousePressEvent, which opens
    // the web site.
    logo_->setAttribute(Qt::WA_TransparentForMouseEvents);
    logo_->setCursor(Qt::PointingHandCursor);

    // The brand name and the update button are placed but never shown.
    brand_ = new QLabel(LoadString(IDS_REGISTRY_KEY), this);
    brand_->setObjectName(QString::number(IDC_BRAND));
    brand_->resize(150, 20);
    brand_->hide();
    update_ = new CSkinButton(this);
    update_->SetDlgCtrlID(IDC_CHECK_UPDATE);
    update_->setObjectName(QString::number(IDC_CHECK_UPDATE));
    update_->setText(QStringLiteral("Check Update"));
    update_->resize(120, 19);
    update_->SetBitmaps(639, 636, 638, 637, 0, 0, 0, 0, 4);
    update_->hide();

    // The bar stays hidden until SyncScrollBar finds the content scrollable.
    scrollBar_ = new QScrollBar(Qt::Vertical, this);
    scrollBar_->setSingleStep(1);
    scrollBar_->hide();
    // While SyncScrollBar writes the bar's state, syncing_ makes actions be ignored. Afterwards
    // the bar is rewritten from pos_, so Qt's own move is replaced by the position that OnVScroll
    // chose. Actions missing from the table only resync the bar.
    connect(scrollBar_, &QAbstractSlider::actionTriggered, this, [this](int action) {
        if (syncing_)
            return;
        static constexpr struct
        {
            int action;
            int code;
        } kCodes[] = {
            {QAbstractSlider::SliderSingleStepSub, browse::kLineUp},
            {QAbstractSlider::SliderSingleStepAdd, browse::kLineDown},
            {QAbstractSlider::SliderPageStepSub, browse::kPageUp},
            {QAbstractSlider::SliderPageStepAdd, browse::kPageDown},
            {QAbstractSlider::SliderMove, browse::kThumbTrack},
            {QAbstractSlider::SliderToMinimum, browse::kTop},
            {QAbstractSlider::SliderToMaximum, browse::kBottom},
        };
        for (const auto& entry : kCodes)
            if (entry.action == action)
                OnVScroll(entry.code, scrollBar_->sliderPosition());
        SyncScrollBar();
    });

    // The titles follow the Section order. Each title is also the header's object name, and the
    // header's panel id is its index.
    const UINT titles[kSectionCount] = {IDS_SECTION_IMAGE_PROCESSING, IDS_SECTION_FLUORESCENCE,
        IDS_SECTION_HDR_IMAGE, IDS_SECTION_LABEL, IDS_SECTION_COUNTERS};
    for (int i = 0; i < kSectionCount; ++i) {
        auto* section = new CPanelHeaderDlg(this);
        section->show();
        section->SetPanelId(i);
        section->SetTitle(LoadString(titles[i]));
        section->setObjectName(LoadString(titles[i]));
        sections_.push_back(section);
    }

    // Each panel's parent is its header, so deleting a header also deletes its panel.
    adjust_ = new CImageAdjustDlg(engine, services_, sections_[kAdjustSection]);
    panels_[kAdjustSection] = adjust_;
    fluo_ = new CFluoCombineDlg(services_, engine, sections_[kFluoSection]);
    panels_[kFluoSection] = fluo_;
    hdr_ = new CHdrDlg(services_, engine, sections_[kHdrSection]);
    panels_[kHdrSection] = hdr_;
    label_ = new CImageLabelDlg(engine, services_, sections_[kLabelSection]);
    panels_[kLabelSection] = label_;
    panels_[kCountSection] = MakePlaceholder(sections_[kCountSection], 705, 275);

    // Each header is sized to carry its whole panel, then all but the first fold away.
    for (int i = 0; i < kSectionCount; ++i) {
        CPanelHeaderDlg* section = sections_[std::size_t(i)];
        QWidget* panel = panels_[i];
        panel->show();
        // The header is tall enough for its title, its panel and 2 pixels more. The x of 6 does
        // not last, because LayoutPanels later moves every header to x 5.
        section->setGeometry(6, 0, kSectionWidth, section->GetHeaderHeight() + panel->height() + 2);
        section->SetExpanded(1);
        section->SetPanel(panel);
    }
    // Folding happens in a second loop, after every header already holds its expanded panel.
    for (int i = 1; i < kSectionCount; ++i)
        sections_[std::size_t(i)]->SetExpanded(0);

    // These bindings are undone in DeleteSectionHeaders before the panels go away.
    services_.BindImageAdjustPanel(adjust_);
    services_.BindImageLabelPanel(label_);
    services_.BindFluoCombinePanel(fluo_);

    OnMessage(WM_PANEL_RELAYOUT, [this](WPARAM, LPARAM) -> LRESULT {
        OnPanelRelayout();
        return 0;
    });
    OnMessage(WM_RESET_ADJUSTMENTS, [this](WPARAM, LPARAM) -> LRESULT {
        if (adjust_)
            adjust_->ResetSliders();
        return 0;
    });
    LayoutPanels();
}

CImagePageDlg::~CImagePageDlg()
{
    // A second call finds no headers and does nothing, so the destructor is harmless after the tab
    // view has already deleted them.
    DeleteSectionHeaders();
}

QWidget* CImagePageDlg::SectionPanel(int section) const
{
    // The QPointer gives null once a panel is deleted; an index out of range also gives null.
    return section >= 0 && section < kSectionCount ? panels_[section].data() : nullptr;
}

void CImagePageDlg::UpdatePanelStates()
{
    // adjust_ and label_ are null after DeleteSectionHeaders, so nothing is refreshed then.
    if (!adjust_ || !label_)
        return;
    if (fluo_) {
        fluo_->UpdateControls();
        fluo_->RefreshLists();
    }
    if (hdr_)
        hdr_->RefillPickers();
    if (countUpdate_)
        countUpdate_();
}

void CImagePageDlg::SetCountPanel(QWidget* panel, std::function<void()> update)
{
    // All five headers must exist to take the panel.
    if (!panel || sections_.size() != std::size_t(kSectionCount))
        return;
    CPanelHeaderDlg* section = sections_[std::size_t(kCountSection)];
    // The header is expanded for a moment so that it takes the new panel, and then its earlier
    // state is restored. The placeholder is deleted only after its slot points at the new panel.
    const BOOL expanded = section->IsExpanded();
    QWidget* const empty = panels_[kCountSection];
    panel->setParent(section);
    panel->show();
    panels_[kCountSection] = panel;
    section->setGeometry(6, 0, kSectionWidth, section->GetHeaderHeight() + panel->height() + 2);
    section->SetExpanded(1);
    section->SetPanel(panel);
    section->SetExpanded(expanded);
    delete empty;
    countUpdate_ = std::move(update);
    LayoutPanels();
}

void CImagePageDlg::DeleteSectionHeaders()
{
    if (sections_.empty())
        return;
    services_.BindImageAdjustPanel(nullptr);
    services_.BindImageLabelPanel(nullptr);
    services_.BindFluoCombinePanel(nullptr);
    // The pointers are cleared before the headers go, so UpdatePanelStates and
    // WM_RESET_ADJUSTMENTS stop reaching the panels.
    adjust_ = nullptr;
    label_ = nullptr;
    fluo_ = nullptr;
    hdr_ = nullptr;
    countUpdate_ = nullptr;
    // The headers are deleted from last to first.
    while (!sections_.empty()) {
        delete sections_.back();
        sections_.pop_back();
    }
}

void CImagePageDlg::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutPanels();
}

void CImagePageDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!background_.isNull())
        painter.drawImage(rect(), background_);
}

void CImagePageDlg::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton
        && logo_->geometry().contains(event->position().toPoint()))
        ShellOpenWebPage(LoadString(IDS_WEB_SITE));
    QWidget::mousePressEvent(event);
}

void CImagePageDlg::LayoutPanels()
{
    int bottom = 0;
    if (!sections_.empty()) {
        // Headers are stacked from y 22 with 5-pixel gaps: a header at 22 that is 100 high has
        // bottom 121, so the next one starts at 127.
        QPoint at(5, 22);
        for (CPanelHeaderDlg* section : sections_) {
            section->move(at);
            at = QPoint(at.x(), section->geometry().bottom() + 1 + 5);
        }
        // bottom is the last header's y plus its height; it stays 0 when there are no headers.
        bottom = sections_.back()->geometry().bottom() + 1;
    }
    browse::LogoLayoutInput input;
    input.pageHeight = height();
    input.sectionsBottom = bottom;
    input.logoWidth = logo_->width();
    input.logoHeight = logo_->height();
    input.buttonWidth = update_->width();
    input.buttonHeight = update_->height();
    const browse::LogoLayout layout = browse::PlaceLogo(input);
    logo_->move(layout.logoLeft, layout.logoTop);
    brand_->move(layout.brandLeft, layout.brandTop);
    update_->move(layout.buttonLeft, layout.buttonTop);
    // This also resets the scroll position to 0, which matches headers just placed at their
    // unscrolled positions.
    SetScrollHeight(layout.contentHeight);
}

void CImagePageDlg::SetScrollHeight(int height)
{
    extent_ = browse::MeasureScroll(height, this->height());
    pos_ = 0;
    SyncScrollBar();
    update();
}

void CImagePageDlg::SyncScrollBar()
{
    syncing_ = true;
    const int width = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    scrollBar_->setGeometry(this->width() - width, 0, width, height());
    // The platform's bar ends at max - page + 1; Qt's maximum is that last position.
    scrollBar_->setRange(0, std::max(extent_.max - extent_.page + 1, 0));
    // The page step is kept at 1 or more so that Qt gets a valid step.
    scrollBar_->setPageStep(std::max(extent_.page, 1));
    scrollBar_->setSliderPosition(pos_);
    scrollBar_->setValue(pos_);
    // raise keeps the bar above the headers, which are siblings created after it.
    scrollBar_->setVisible(extent_.scrollable);
    scrollBar_->raise();
    syncing_ = false;
}

// Scrolling moves the child widgets themselves by dy pixels; there is no viewport.
void CImagePageDlg::ScrollContent(int dy)
{
    if (dy == 0)
        return;
    for (CPanelHeaderDlg* section : sections_)
        section->move(section->pos() + QPoint(0, dy));
    for (QWidget* widget : {static_cast<QWidget*>(logo_), static_cast<QWidget*>(brand_),
             static_cast<QWidget*>(update_)})
        widget->move(widget->pos() + QPoint(0, dy));
}

void CImagePageDlg::OnVScroll(int code, int track)
{
    // StepScroll returns both the new position and the pixel shift to apply to the content.
    const browse::ScrollStep step
        = browse::StepScroll(code, pos_, 0, extent_.max, extent_.page, track);
    ScrollContent(step.contentDy);
    pos_ = step.pos;
    SyncScrollBar();
    update();
}

void CImagePageDlg::OnPanelRelayout()
{
    // The position is saved because both SetScrollHeight and LayoutPanels reset it to 0.
    const int position = pos_;
    const int oldMax = extent_.max;
    SetScrollHeight(10);
    LayoutPanels();
    // The old position is restored only if the content still scrolls and its maximum did not
    // shrink; otherwise the page stays at the top. Position 3 shifts the content up by 30 pixels.
    if (extent_.scrollable && extent_.max >= oldMax) {
        ScrollContent(-position * 10);
        pos_ = position;
        SyncScrollBar();
    }
}
