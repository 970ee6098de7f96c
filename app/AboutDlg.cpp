// The About box.
#include "app/AboutDlg.h"

#include "controls/SkinBitmap.h"
#include "platform/ui/ResourceFiles.h"
#include "platform/ui/ShellOpen.h"
#include "resources/ResourceIds.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

namespace {

// Builds a label owned by `parent` at a fixed rectangle in dialog coordinates; since the label
// ignores the mouse, its rectangle is the only thing OnLButtonDown tests against a press.
QLabel* MakeLabel(QWidget* parent, const QString& text, QRect geometry)
{
    auto* label = new QLabel(text, parent);
    label->setGeometry(geometry);
    // Presses reach the dialog, which decides by the label's rectangle.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace

CAboutDlg::CAboutDlg(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(LoadString(IDS_ABOUT));
    // Every child rectangle below is absolute within this fixed 330 by 214 client area; for
    // example, the OK button spans x 240 to 314 and y 174 to 197.
    setFixedSize(330, 214);

    auto* emblem = MakeLabel(this, {}, QRect(12, 12, 24, 24));
    emblem->setPixmap(QPixmap::fromImage(SkinBitmap::Load(387)));
    logo_ = MakeLabel(this, {}, QRect(196, 12, 121, 41));
    // The object name carries the control id in decimal, "1374" for the logo.
    logo_->setObjectName(QString::number(IDC_LOGO));
    logo_->setPixmap(QPixmap::fromImage(SkinBitmap::Load(610)));
    logo_->setCursor(Qt::PointingHandCursor);

    MakeLabel(this, LoadString(AFX_IDS_APP_TITLE), QRect(48, 12, 140, 18));
    MakeLabel(this, LoadString(IDS_ABOUT_VERSION), QRect(48, 32, 140, 18));
    MakeLabel(this, LoadString(IDS_REGISTRY_KEY), QRect(12, 70, 300, 18));
    // Kept as a member because its rectangle is one of the two that OnLButtonDown tests.
    site_ = MakeLabel(this, LoadString(IDS_WEB_SITE), QRect(12, 92, 300, 18));
    site_->setObjectName(QString::number(IDC_WEB_SITE));
    site_->setCursor(Qt::PointingHandCursor);
    MakeLabel(this, LoadString(IDS_ABOUT_PHONE), QRect(12, 114, 300, 18))
        ->setObjectName(QString::number(IDC_PHONE));
    MakeLabel(this, LoadString(IDS_ABOUT_EMAIL), QRect(12, 136, 300, 18))
        ->setObjectName(QString::number(IDC_EMAIL));

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setGeometry(240, 174, 75, 24);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

CAboutDlg::~CAboutDlg() = default;

void CAboutDlg::Run(QWidget* parent)
{
    // The dialog lives on the stack: exec blocks in a local event loop until OK accepts it, and
    // the dialog is destroyed when Run returns.
    CAboutDlg dialog(parent);
    dialog.exec();
}

bool CAboutDlg::OnLButtonDown(QPoint point)
{
    // The point is in the same frame as the labels' geometry, because the labels are direct
    // children. A press at (200, 20) lies in the logo's rectangle (x 196 to 316, y 12 to 52) and
    // opens the site; a press on the phone or email line returns false.
    if (!logo_->geometry().contains(point) && !site_->geometry().contains(point))
        return false;
    // What the desktop makes of it is its own business; nothing is shown either way.
    ShellOpenWebPage(LoadString(IDS_WEB_SITE));
    return true;
}

void CAboutDlg::mousePressEvent(QMouseEvent* event)
{
    // Only left presses are tested; every press, opened or not, still reaches the base handler
    // below.
    if (event->button() == Qt::LeftButton)
        OnLButtonDown(event->position().toPoint());
    QDialog::mousePressEvent(event);
}
