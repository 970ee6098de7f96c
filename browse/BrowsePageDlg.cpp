// The Browse page.
#include "browse/BrowsePageDlg.h"

#include "browse/ImageFolderDlg.h"
#include "browse/ImageInfoDlg.h"
#include "controls/PanelHeaderDlg.h"
#include "controls/SkinBitmap.h"
#include "controls/SkinButton.h"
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
constexpr QSize kLogoSize {121, 41};

// The section carrying `panel` is sized to show all of it under the header.
void CarryPanel(CPanelHeaderDlg* section, QWidget* panel)
{
    panel->show();
    // The section sits at x 6 and is 198 wide. Its height is header plus panel plus 2, so a
    // 20-pixel header over a 300-pixel panel gives 322.
    section->setGeometry(
        6, 0, CBrowsePageDlg::kSectionWidth, section->GetHeaderHeight() + panel->height() + 2);
    section->SetExpanded(1);
    section->SetPanel(panel);
}

} // namespace

CBrowsePageDlg::CBrowsePageDlg(CImageManager& engine, Services& services, QWidget* parent)
    : QWidget(parent)
    , services_(services)
{
    // Object names carry the numeric dialog and control ids as text, "133" here.
    setObjectName(QString::number(IDD));
    background_ = SkinBitmap::LoadFile(QStringLiteral("panel_bg.bmp"));

    logo_ = new QLabel(this);
    logo_->setObjectName(QString::number(IDC_LOGO));
    logo_->setPixmap(QPixmap::fromImage(SkinBitmap::Load(kLogoBitmap)));
    logo_->resize(kLogoSize);
    // Mouse events pass through the logo to the page, and the page's mousePressEvent tests the
    // logo's geometry to open the web site.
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

    // The bar stays hidden until SyncScrollBar finds the content taller than the page.
    scrollBar_ = new QScrollBar(Qt::Vertical, this);
    scrollBar_->setSingleStep(1);
    scrollBar_->hide();
    connect(scrollBar_, &QAbstractSlider::actionTriggered, this, [this](int action) {
        // SyncScrollBar's setSliderPosition triggers a SliderMove action. Without this guard, that
        // would re-enter OnVScroll as a thumb track of the page's own position.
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
        // Each Qt action maps to one browse scroll code, with the slider position as the dragged
        // track. Actions with no entry scroll nothing, yet the bar is still resynced.
        for (const auto& entry : kCodes)
            if (entry.action == action)
                OnVScroll(entry.code, scrollBar_->sliderPosition());
        // The page moved by its own rule; the bar shows where it ended.
        SyncScrollBar();
    });

    const UINT titles[2] = {IDS_IMAGE_INFORMATION, IDS_PATH};
    // The information section comes first and the path section second. The loop index becomes each
    // header's panel id.
    for (int i = 0; i < 2; ++i) {
        auto* section = new CPanelHeaderDlg(this);
        section->show();
        section->SetPanelId(i);
        section->ShowExpandButton(0);
        section->SetTitle(LoadString(titles[i]));
        sections_.push_back(section);
    }
    info_ = new CImageInfoDlg(engine, services_, sections_[0]);
    CarryPanel(sections_[0], info_);
    folder_ = new CImageFolderDlg(services_, sections_[1]);
    CarryPanel(sections_[1], folder_);
    // Services reach the two panels through these bindings until DeleteSectionHeaders clears them.
    services_.BindImageInfoPanel(info_);
    services_.BindImageFolderPanel(folder_);

    OnMessage(WM_PANEL_RELAYOUT, [this](WPARAM, LPARAM) -> LRESULT {
        OnPanelRelayout();
        return 0;
    });
    RelayoutSections();
}

CBrowsePageDlg::~CBrowsePageDlg()
{
    DeleteSectionHeaders();
}

void CBrowsePageDlg::DeleteSectionHeaders()
{
    // A second call finds no sections and does nothing, so the tab view's call and the
    // destructor's call do not clash.
    if (sections_.empty())
        return;
    // Unbinding comes before the deletes because the panels are children of the sections and are
    // deleted with them.
    services_.BindImageInfoPanel(nullptr);
    services_.BindImageFolderPanel(nullptr);
    info_ = nullptr;
    folder_ = nullptr;
    while (!sections_.empty()) {
        delete sections_.back();
        sections_.pop_back();
    }
}

void CBrowsePageDlg::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    RelayoutSections();
}

void CBrowsePageDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The skin bitmap is stretched over the whole page. When it failed to load, nothing is drawn.
    if (!background_.isNull())
        painter.drawImage(rect(), background_);
}

void CBrowsePageDlg::mousePressEvent(QMouseEvent* event)
{
    // Only a left press inside the logo opens the site; every press still reaches QWidget.
    if (event->button() == Qt::LeftButton
        && logo_->geometry().contains(event->position().toPoint()))
        ShellOpenWebPage(LoadString(IDS_WEB_SITE));
    QWidget::mousePressEvent(event);
}

void CBrowsePageDlg::RelayoutSections()
{
    int bottom = 0;
    if (!sections_.empty()) {
        // The first section sits at (5, 22), and each later one 5 pixels below the one before. A
        // section at y 22 and 322 high has its bottom at 343, so the next one starts at 349.
        QPoint at(5, 22);
        for (CPanelHeaderDlg* section : sections_) {
            section->move(at);
            at = QPoint(at.x(), section->geometry().bottom() + 1 + 5);
        }
        // This is the first row below the last section, or 0 when there are none.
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
    // Relayout places everything unscrolled, so the new extent also resets the position to 0.
    SetScrollExtent(layout.contentHeight);
}

void CBrowsePageDlg::SetScrollExtent(int contentHeight)
{
    extent_ = browse::MeasureScroll(contentHeight, height());
    // pos_ returns to 0 because the content has just been laid out at its unscrolled place.
    pos_ = 0;
    SyncScrollBar();
    update();
}

void CBrowsePageDlg::SyncScrollBar()
{
    syncing_ = true;
    const int width = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    scrollBar_->setGeometry(this->width() - width, 0, width, height());
    // The platform's bar ends at max - page + 1; Qt's maximum is that last position.
    scrollBar_->setRange(0, std::max(extent_.max - extent_.page + 1, 0));
    scrollBar_->setPageStep(std::max(extent_.page, 1));
    scrollBar_->setSliderPosition(pos_);
    scrollBar_->setValue(pos_);
    // The bar is shown only when the extent says the content scrolls, and raise keeps it above the
    // sections it overlaps.
    scrollBar_->setVisible(extent_.scrollable);
    scrollBar_->raise();
    syncing_ = false;
}

void CBrowsePageDlg::ScrollContent(int dy)
{
    if (dy == 0)
        return;
    // The scroll bar itself does not move; only the sections, logo, brand and button do.
    for (CPanelHeaderDlg* section : sections_)
        section->move(section->pos() + QPoint(0, dy));
    for (QWidget* widget : {static_cast<QWidget*>(logo_), static_cast<QWidget*>(brand_),
             static_cast<QWidget*>(update_)})
        widget->move(widget->pos() + QPoint(0, dy));
}

void CBrowsePageDlg::OnVScroll(int code, int track)
{
    // StepScroll gives both the new position and the pixel shift, and the content moves by that
    // shift before pos_ takes the new position.
    const browse::ScrollStep step
        = browse::StepScroll(code, pos_, 0, extent_.max, extent_.page, track);
    ScrollContent(step.contentDy);
    pos_ = step.pos;
    SyncScrollBar();
    update();
}

void CBrowsePageDlg::OnPanelRelayout()
{
    // The old position and maximum are kept because SetScrollExtent resets pos_ to 0 and relayout
    // puts the content back unscrolled.
    const int position = pos_;
    const int oldMax = extent_.max;
    SetScrollExtent(10);
    RelayoutSections();
    if (extent_.scrollable && extent_.max >= oldMax) {
        // The page scrolls back only if the new maximum has not shrunk. Position 3 moves the
        // content up 30 pixels and restores pos_ 3; otherwise the page stays at the top.
        ScrollContent(-position * 10);
        pos_ = position;
        SyncScrollBar();
    }
}
