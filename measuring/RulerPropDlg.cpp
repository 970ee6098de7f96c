// The ruler properties dialog.
#include "measuring/RulerPropDlg.h"

#include "measuring/DialogUnits.h"
#include "picture/ImageManager.h"
#include "platform/ui/MessageWindow.h"
#include "resources/MessageIds.h"
#include "services/Services.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

using measuring::DluRect;

namespace measuring {

RulerAttribute DefaultRulerLook(RulerAttribute attribute)
{
    // Only the transparency, pen and brush fields are overwritten; every other field comes back as
    // it was passed in.
    attribute.TransparentBK = 1;
    attribute.pen.style = PS_SOLID;
    attribute.pen.width = 1;
    attribute.pen.color = 0;
    attribute.brush.style = BS_NULL;
    attribute.brush.color = 0xFEFFFF;
    attribute.brush.hatch = 5;
    return attribute;
}

QColor ColorFromRef(COLORREF color)
{
    // The low byte is red, the next green and the third blue; the top byte is dropped. For
    // example, 0x00123456 gives red 0x56, green 0x34 and blue 0x12.
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

COLORREF RefFromColor(const QColor& color)
{
    // This is the inverse of ColorFromRef, and the QColor's alpha is not kept.
    return COLORREF(color.red()) | (COLORREF(color.green()) << 8) | (COLORREF(color.blue()) << 16);
}

} // namespace measuring

CRulerPropDlg::CRulerPropDlg(CImageManager& engine, Services& services, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , engine_(engine)
    , services_(services)
{
    setObjectName(QString::number(IDD));
    setWindowTitle(QStringLiteral("Ruler Properties"));
    setFixedSize(measuring::DluX(130), measuring::DluY(110));

    transparent_ = new QCheckBox(this);
    transparent_->setObjectName(QString::number(IDC_TRANSPARENT));
    transparent_->setGeometry(DluRect(29, 17, 12, 9));
    auto* transparentLabel = new QLabel(QStringLiteral("Transparent BG"), this);
    transparentLabel->setGeometry(DluRect(41, 17, 70, 9));
    auto* backLabel = new QLabel(QStringLiteral("Bk Color:"), this);
    backLabel->setGeometry(DluRect(24, 37, 38, 9));
    auto* rulerLabel = new QLabel(QStringLiteral("Ruler Color:"), this);
    rulerLabel->setGeometry(DluRect(15, 58, 47, 9));
    // The swatches are plain rectangles, not widgets. paintEvent draws them and OnDoubleClick
    // hit-tests them, so both rely on these two rects.
    backSwatch_ = DluRect(63, 36, 45, 11);
    rulerSwatch_ = DluRect(63, 57, 45, 11);

    auto* defaults = new QPushButton(QStringLiteral("Default"), this);
    defaults->setObjectName(QString::number(IDC_DEFAULT));
    defaults->setGeometry(DluRect(10, 82, 50, 14));
    // Enter clicks Default, so it restores the default look rather than closing the dialog.
    defaults->setDefault(true);
    auto* closeButton = new QPushButton(QStringLiteral("Close"), this);
    closeButton->setObjectName(QStringLiteral("2"));
    closeButton->setGeometry(DluRect(68, 82, 50, 14));

    // QColorDialog returns an invalid colour on cancel, which becomes no colour here.
    // SetColorChooser can replace this chooser.
    chooser_ = [this](const QColor& initial) -> std::optional<QColor> {
        const QColor chosen = QColorDialog::getColor(initial, this);
        if (!chosen.isValid())
            return std::nullopt;
        return chosen;
    };

    connect(transparent_, &QCheckBox::clicked, this, [this] { OnTransparent(); });
    connect(defaults, &QPushButton::clicked, this, [this] { OnDefault(); });
    // Close goes through reject and so through done, which tells the overlay again.
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);

    // The engine's attribute is read once. Every later edit changes this copy, and Apply writes
    // the whole block back.
    engine_.GetRulerAttribute(&attribute_);
    transparent_->setChecked(attribute_.TransparentBK != 0);
}

CRulerPropDlg::~CRulerPropDlg() = default;

void CRulerPropDlg::Apply()
{
    // The engine is written before the owner, the measure window and the overlay are told to
    // repaint.
    engine_.SetRulerAttribute(&attribute_);
    if (QWidget* owner = parentWidget())
        owner->update();
    engine_.InvalidateMeasureWnd();
    PostMessage(services_.LiveOverlay().GetHandle(), WM_OVERLAY_REDRAW, 0, 0);
}

bool CRulerPropDlg::OnDoubleClick(QPoint point)
{
    COLORREF* target = nullptr;
    if (backSwatch_.contains(point))
        target = &attribute_.brush.color;
    else if (rulerSwatch_.contains(point))
        target = &attribute_.pen.color;
    if (!target)
        return false;
    // A cancelled colour dialog keeps the colour, yet the block is still written.
    if (chooser_)
        if (const auto chosen = chooser_(measuring::ColorFromRef(*target)))
            *target = measuring::RefFromColor(*chosen);
    // Repaints the swatches with the new colour.
    update();
    Apply();
    return true;
}

void CRulerPropDlg::OnTransparent()
{
    attribute_.TransparentBK = transparent_->isChecked() ? 1 : 0;
    Apply();
}

void CRulerPropDlg::OnDefault()
{
    attribute_ = measuring::DefaultRulerLook(attribute_);
    // setChecked does not emit clicked, so OnTransparent does not run a second time here.
    transparent_->setChecked(true);
    update();
    Apply();
}

void CRulerPropDlg::done(int result)
{
    // This runs on every close path, Close and Esc included, and it is posted before the dialog
    // finishes.
    PostMessage(services_.LiveOverlay().GetHandle(), WM_OVERLAY_REDRAW, 0, 0);
    QDialog::done(result);
}

void CRulerPropDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    for (const auto& [swatch, color] : {std::pair {backSwatch_, attribute_.brush.color},
             std::pair {rulerSwatch_, attribute_.pen.color}}) {
        painter.setPen(QColor(128, 128, 128));
        painter.setBrush(measuring::ColorFromRef(color));
        // The rect is shrunk by one pixel so the grey outline stays inside the swatch.
        painter.drawRect(swatch.adjusted(0, 0, -1, -1));
    }
}

void CRulerPropDlg::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Double clicks outside the swatches go to QDialog's own handling.
    if (!OnDoubleClick(event->position().toPoint()))
        QDialog::mouseDoubleClickEvent(event);
}

void CRulerPropRunner::DoModal()
{
    // Each run builds a new dialog, which reads the engine's current attribute.
    CRulerPropDlg dialog(engine_, services_, services_.MainFrame().GetWidget());
    // The hook runs before exec, so it can replace the colour chooser or drive the dialog.
    if (prepare_)
        prepare_(dialog);
    // exec blocks until the dialog closes, and its result is not used.
    dialog.exec();
}
