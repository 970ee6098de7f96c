// The levels editor.
#include "imaging/LevelsDlg.h"

#include "controls/RangeSliderWnd.h"
#include "controls/SkinBitmap.h"
#include "controls/SkinButton.h"
#include "controls/SkinNumberEdit.h"
#include "imaging/PanelButton.h"
#include "picture/ImageManager.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Messages.h"
#include "resources/MessageIds.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

namespace {

CSkinNumberEdit* MakeEdit(QWidget* parent, int id, QRect geometry)
{
    auto* edit = new CSkinNumberEdit(parent);
    // Each field's control id serves both as its dialog id and its object name.
    edit->SetDlgCtrlID(id);
    edit->setObjectName(QString::number(id));
    edit->setGeometry(geometry);
    edit->SetBitmaps(294, 295);
    edit->SetDigitsOnly(true);
    edit->setAlignment(Qt::AlignCenter);
    return edit;
}

} // namespace

CLevelsDlg::CLevelsDlg(CImageManager& engine, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , engine_(engine)
{
    setObjectName(QString::number(IDD));
    setFixedSize(kWidth, kHeight);
    background_ = SkinBitmap::LoadFile(QStringLiteral("panel_small_bg.bmp"));

    auto* title = new QLabel(QStringLiteral("Levels"), this);
    title->setObjectName(QString::number(IDC_TITLE));
    title->setGeometry(14, 2, 120, 16);

    histogram_ = QRect(54, 30, 258, 116);
    slider_ = new CRangeSliderWnd;
    const QRect sliderArea(54, 150, 258, 26);
    // Create takes exclusive right and bottom edges, hence the +1: 54 + 258 gives 312.
    slider_->Create(this, sliderArea.left(), sliderArea.top(), sliderArea.right() + 1,
        sliderArea.bottom() + 1, IDC_SLIDER, 323, 325, 326);
    // The slider's range matches kLevelMin..kLevelMax, so its values and the fields' agree.
    slider_->SetRange(0, 255);

    lowEdit_ = MakeEdit(this, IDC_LOW, QRect(54, 180, 49, 19));
    highEdit_ = MakeEdit(this, IDC_HIGH, QRect(263, 180, 49, 19));
    for (CSkinNumberEdit* edit : {lowEdit_, highEdit_})
        edit->SetRange(imaging::kLevelMin, imaging::kLevelMax);

    MakePanelButton(this, IDC_AUTO, QStringLiteral("Auto"), QRect(34, 208, 69, 19));
    MakePanelButton(this, IDOK, QStringLiteral("OK"), QRect(148, 208, 69, 19));
    MakePanelButton(this, IDCANCEL, QStringLiteral("Cancel"), QRect(263, 208, 69, 19));

    OnMessage(WM_COMMAND, [this](WPARAM wParam, LPARAM) -> LRESULT {
        // The high word of wParam is the notification code and the low word is the control id;
        // only button clicks are acted on.
        if (((wParam >> 16) & 0xFFFF) != BN_CLICKED)
            return 0;
        switch (int(wParam & 0xFFFF)) {
        case IDC_AUTO:
            OnAuto();
            break;
        case IDOK:
            accept();
            break;
        case IDCANCEL:
            reject();
            break;
        default:
            break;
        }
        return 0;
    });
    OnMessage(WM_RANGE_CHANGED, [this](WPARAM, LPARAM) -> LRESULT {
        OnRangeChanged();
        return 0;
    });
    OnMessage(WM_NUMEDIT_CHANGED, [this](WPARAM, LPARAM) -> LRESULT {
        // ShowPair's own setText calls raise this notice too; exchanging_ keeps them from being
        // taken as typing.
        if (!exchanging_)
            OnNumberTyped();
        return 0;
    });

    // The histogram is computed before the first paint draws it.
    engine_.ComputeHistogram();
    short low = 0;
    short high = 255;
    engine_.GetLevels(&low, &high);
    pair_ = {low, high};
    // Cancel restores this pair.
    atOpen_ = pair_;
    ShowPair(pair_);
    slider_->SetLowHigh(pair_.low, pair_.high);
}

CLevelsDlg::~CLevelsDlg() = default;

void CLevelsDlg::ShowPair(imaging::LevelPair pair)
{
    exchanging_ = true;
    lowEdit_->setText(QString::number(pair.low));
    highEdit_->setText(QString::number(pair.high));
    exchanging_ = false;
}

void CLevelsDlg::Apply(imaging::LevelPair pair)
{
    pair_ = pair;
    engine_.SetLevels(pair.low, pair.high);
    // The level markers are drawn inside the histogram rect, so only that rect needs repainting.
    update(histogram_);
}

void CLevelsDlg::OnRangeChanged()
{
    const imaging::LevelPair moved {slider_->GetLow(), slider_->GetHigh()};
    // From {100, 200}, dragging low onto 200 gives {200, 200}; low moved, so KeepApart returns
    // {199, 200} and the slider is put back one step short.
    const imaging::LevelPair pair = imaging::KeepApart(pair_, moved);
    if (pair != moved)
        slider_->SetLowHigh(pair.low, pair.high);
    ShowPair(pair);
    Apply(pair);
}

void CLevelsDlg::OnNumberTyped()
{
    bool lowOk = false;
    bool highOk = false;
    // An empty field fails toInt and makes the pair wait.
    const imaging::LevelPair typed {
        lowEdit_->text().toInt(&lowOk), highEdit_->text().toInt(&highOk)};
    // A number half typed may cross the other level for a moment; only whole, sound
    // pairs reach the engine.
    if (!lowOk || !highOk || !imaging::IsApplicable(typed))
        return;
    // The fields are not rewritten here, so the text being typed is left alone.
    slider_->SetLowHigh(typed.low, typed.high);
    Apply(typed);
}

void CLevelsDlg::OnAuto()
{
    engine_.ApplyAutoLevels();
    short low = 0;
    short high = 255;
    engine_.GetLevels(&low, &high);
    imaging::LevelPair pair {low, high};
    // A flat picture gives equal levels; the markers still keep their step.
    if (!imaging::IsApplicable(pair)) {
        // Passing {low, high + 1} as the previous pair makes high the marker that gives way. {128,
        // 128} becomes {128, 129}. {255, 255} is clamped to {254, 255} before that rule applies.
        pair = imaging::KeepApart({pair.low, pair.high + 1}, pair);
        engine_.SetLevels(pair.low, pair.high);
    }
    pair_ = pair;
    ShowPair(pair);
    slider_->SetLowHigh(pair.low, pair.high);
    update(histogram_);
}

void CLevelsDlg::accept()
{
    // The last pair stays asked for; Apply or Default on the adjustment panel settles it.
    QDialog::accept();
}

void CLevelsDlg::reject()
{
    // The engine gets the opening pair back before the dialog closes. Escape reaches here through
    // QDialog's own key handling.
    engine_.SetLevels(atOpen_.low, atOpen_.high);
    pair_ = atOpen_;
    QDialog::reject();
}

void CLevelsDlg::keyPressEvent(QKeyEvent* event)
{
    // Return and Enter accept at once, whichever child has focus.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CLevelsDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(0, 0, width(), height()), 9, 7.5);
    // The frameless window is cut to a rounded outline; with a fixed size this runs once.
    setMask(QRegion(outline.toFillPolygon().toPolygon()));
}

void CLevelsDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!background_.isNull())
        painter.drawImage(rect(), background_);
    // Paint order matters: skin, title strip, the histogram's grey ground, then the histogram,
    // with the markers drawn over it.
    painter.fillRect(QRect(0, 0, width(), 20), QColor(0xFA, 0xFA, 0xFA));
    painter.fillRect(histogram_, QColor(0xBF, 0xBF, 0xBF));
    engine_.DrawHistogram(&painter, histogram_);
    engine_.DrawLevelMarkers(&painter, histogram_);
}

void CLevelsDlg::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        dragging_ = true;
        // The pointer's offset from the window's corner is kept, so the window does not jump to
        // the pointer when the drag starts.
        dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
    }
    QDialog::mousePressEvent(event);
}

void CLevelsDlg::mouseMoveEvent(QMouseEvent* event)
{
    if (dragging_ && (event->buttons() & Qt::LeftButton))
        move(event->globalPosition().toPoint() - dragOffset_);
    QDialog::mouseMoveEvent(event);
}

void CLevelsDlg::mouseReleaseEvent(QMouseEvent* event)
{
    dragging_ = false;
    QDialog::mouseReleaseEvent(event);
}
