// The label panel.
#include "imaging/ImageLabelDlg.h"

#include "controls/SkinBitmap.h"
#include "controls/SkinButton.h"
#include "controls/SkinEdit.h"
#include "imaging/PanelButton.h"
#include "picture/ImageManager.h"
#include "platform/ui/Messages.h"
#include "resources/MessageIds.h"
#include "services/Services.h"

#include <QColorDialog>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace {

// Creates a 14-pixel square skinned check box. The id is both the control id, which the WM_COMMAND
// handler switches on, and the object name, so lookups by name find it.
CSkinButton* MakeCheck(QWidget* parent, int id, QPoint at)
{
    auto* check = new CSkinButton(parent, ButtonBehaviour::CheckBox);
    check->SetDlgCtrlID(id);
    check->setObjectName(QString::number(id));
    check->setGeometry(at.x(), at.y(), 14, 14);
    check->SetBitmaps(180, 179, 0, 181, 0, 0, 0, 0, 4);
    return check;
}

// The parent owns the label, and its object name is the id; the swatch passes an empty text so
// that only its frame is drawn.
QLabel* MakeLabel(QWidget* parent, int id, const QString& text, QRect geometry)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::number(id));
    label->setGeometry(geometry);
    return label;
}

// A COLORREF keeps red in its low byte, green in the next and blue in the third, so kDefaultColor
// 255 becomes QColor(255, 0, 0).
QColor ToQColor(COLORREF colour)
{
    return QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

} // namespace

CImageLabelDlg::CImageLabelDlg(CImageManager& engine, Services& services, QWidget* parent)
    : QWidget(parent)
    , engine_(engine)
    , services_(services)
{
    setObjectName(QString::number(IDD));
    resize(kWidth, kHeight);
    // If the bitmap fails to load, the image stays null and paintEvent skips the background.
    background_ = SkinBitmap::LoadFile(QStringLiteral("panel_small_bg.bmp"));

    date_ = MakeCheck(this, IDC_DATE, QPoint(10, 9));
    MakeLabel(this, 1159, QStringLiteral("Date"), QRect(28, 7, 40, 18));
    time_ = MakeCheck(this, IDC_TIME, QPoint(72, 9));
    MakeLabel(this, 1160, QStringLiteral("Time"), QRect(90, 7, 40, 18));
    MakeLabel(this, 1351, QStringLiteral("Color"), QRect(136, 7, 36, 18));
    swatch_ = MakeLabel(this, IDC_SWATCH, QString(), QRect(172, 7, 18, 18));
    swatch_->setFrameShape(QFrame::Box);
    // The panel handles the click on the swatch.
    swatch_->setAttribute(Qt::WA_TransparentForMouseEvents);

    // The caption spans the panel with a 10-pixel margin on each side: 198 - 20 = 178 pixels wide.
    caption_ = new CSkinEdit(this);
    caption_->SetDlgCtrlID(IDC_CAPTION);
    caption_->setObjectName(QString::number(IDC_CAPTION));
    caption_->setGeometry(10, 31, kWidth - 20, 19);
    caption_->SetBitmaps(297, 296);

    // The button is right-aligned with a 10-pixel margin: left = 198 - 10 - 69 = 119.
    save_ = MakePanelButton(
        this, IDC_SAVE, QStringLiteral("Save"), QRect(kWidth - 10 - 69, 55, 69, 19));

    // This is the default chooser; SetColorChooser can replace it. A cancelled dialog returns an
    // invalid colour, which maps to nullopt so that OnClick keeps the current colour.
    chooser_ = [this](const QColor& initial) -> std::optional<QColor> {
        const QColor chosen = QColorDialog::getColor(initial, this);
        if (!chosen.isValid())
            return std::nullopt;
        return chosen;
    };

    // The high word of wParam is the notification code and the low word is the control id; only
    // clicks are routed, and everything else is ignored.
    OnMessage(WM_COMMAND, [this](WPARAM wParam, LPARAM) -> LRESULT {
        if (((wParam >> 16) & 0xFFFF) != BN_CLICKED)
            return 0;
        switch (int(wParam & 0xFFFF)) {
        case IDC_DATE:
            OnDate();
            break;
        case IDC_TIME:
            OnTime();
            break;
        case IDC_SAVE:
            OnSave();
            break;
        default:
            break;
        }
        return 0;
    });
    // This message carries the edit's id in wParam, so only the caption's changes reach the
    // engine.
    OnMessage(WM_SKINEDIT_CHANGED, [this](WPARAM id, LPARAM) -> LRESULT {
        if (int(id) == IDC_CAPTION)
            OnCaptionChanged();
        return 0;
    });
}

CImageLabelDlg::~CImageLabelDlg() = default;

void CImageLabelDlg::ClearLabel()
{
    // The mirror flags and the checks are reset, but color_ is left alone, so the next picture
    // keeps the stamp colour.
    dateOn_ = 0;
    timeOn_ = 0;
    date_->SetCheck(0);
    time_->SetCheck(0);
    // The caption's change notice clears the engine's caption too.
    caption_->setText(QString());
}

void CImageLabelDlg::OnDate()
{
    // The check has already toggled when the click arrives, so its new state is copied to the
    // mirror and the engine. The repaint is needed because the engine draws the stamps only when
    // the view repaints.
    dateOn_ = date_->GetCheck();
    engine_.SetShowDate(dateOn_);
    services_.PictureView().Repaint();
}

void CImageLabelDlg::OnTime()
{
    timeOn_ = time_->GetCheck();
    engine_.SetShowTime(timeOn_);
    services_.PictureView().Repaint();
}

void CImageLabelDlg::OnCaptionChanged()
{
    // The whole text is sent on every change, so an empty caption clears the engine's caption.
    engine_.SetCaption(caption_->text().toStdString());
    services_.PictureView().Repaint();
}

void CImageLabelDlg::OnSave()
{
    services_.BrowseToolBar().SaveCopy();
}

void CImageLabelDlg::OnClick(QPoint point)
{
    // A click outside the swatch, or with no chooser set, does nothing.
    if (!swatch_->geometry().contains(point) || !chooser_)
        return;
    // The dialog opens on the current stamp colour.
    const std::optional<QColor> chosen = chooser_(ToQColor(color_));
    if (!chosen)
        return;
    // The colour is stored in COLORREF form, like the engine's; update() repaints the swatch
    // through paintEvent.
    color_ = SkinBitmap::Rgb(chosen->red(), chosen->green(), chosen->blue());
    engine_.SetStampColor(color_);
    update();
}

void CImageLabelDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!background_.isNull())
        painter.drawImage(rect(), background_);
    // The page paints the colour under the swatch label, and the label draws its frame on top.
    painter.fillRect(swatch_->geometry(), ToQColor(color_));
}

void CImageLabelDlg::mousePressEvent(QMouseEvent* event)
{
    // Only the left button picks a colour; the base class still receives every press.
    if (event->button() == Qt::LeftButton)
        OnClick(event->position().toPoint());
    QWidget::mousePressEvent(event);
}
