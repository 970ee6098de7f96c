// The folder panel.
#include "browse/ImageFolderDlg.h"

#include "browse/BrowseNames.h"
#include "browse/PathText.h"
#include "controls/SkinBitmap.h"
#include "controls/SkinButton.h"
#include "controls/SkinEdit.h"
#include "platform/cameramgr/VlxCamera.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ResourceFiles.h"
#include "resources/ResourceIds.h"
#include "services/Services.h"

#include <QDir>
#include <QFileDialog>
#include <QPainter>

// Lays out the read-only path field and the Browse button at fixed places in a panel of kWidth by
// kHeight. It installs a directory chooser and then shows the starting folder.
CImageFolderDlg::CImageFolderDlg(Services& services, QWidget* parent)
    : QWidget(parent)
    , services_(services)
{
    setObjectName(QString::number(IDD));
    resize(kWidth, kHeight);
    background_ = SkinBitmap::LoadFile(QStringLiteral("panel_small_bg.bmp"));

    field_ = new CSkinEdit(this);
    field_->SetDlgCtrlID(IDC_PATH);
    field_->setObjectName(QString::number(IDC_PATH));
    field_->setGeometry(4, 4, kWidth - 8, 19);
    field_->SetBitmaps(297, 296);
    field_->SetClickFocus(1, nullptr);
    // Read-only: the field only displays the folder; it changes only through ShowPath.
    field_->setReadOnly(true);

    browse_ = new CSkinButton(this);
    browse_->SetDlgCtrlID(IDC_BROWSE);
    browse_->setObjectName(QString::number(IDC_BROWSE));
    browse_->setText(QStringLiteral("Browse..."));
    // Right-aligned with a 4-pixel margin, on the row below the field.
    browse_->setGeometry(kWidth - 4 - 69, 28, 69, 19);
    browse_->SetBitmaps(194, 196, 195, 197, 0, 0, 0, 0, 4);

    // Returns an empty string on cancel, which OnBrowse treats as no change.
    chooser_ = [this](const QString& start) {
        return QFileDialog::getExistingDirectory(
            this, LoadString(IDS_SELECT_DIRECTORY), start, QFileDialog::ShowDirsOnly);
    };

    OnMessage(WM_COMMAND, [this](WPARAM wParam, LPARAM) -> LRESULT {
        // Only a click on the Browse button is handled; every other command is ignored.
        if ((wParam & 0xFFFF) == IDC_BROWSE && ((wParam >> 16) & 0xFFFF) == BN_CLICKED)
            OnBrowse();
        return 0;
    });

    // The strip starts in the camera manager's capture folder, and so does the field; with
    // no capture folder set the strip lists the working folder, which the field then names.
    CameraMgrParameter record;
    // The camera manager fills the record; only its capture folder is used here.
    VlxCameraGetMgrParameter(&record);
    ShowPath(record.captureConfig.folder.empty()
            ? FromPath(browse::FolderWithSeparator(ToPath(QDir::currentPath())))
            : FromPath(record.captureConfig.folder));
}

CImageFolderDlg::~CImageFolderDlg() = default;

// path_ is read back from the field, so it holds exactly what is shown. Moving the cursor to 0
// keeps the start of a long path in view.
void CImageFolderDlg::ShowPath(const QString& folder)
{
    field_->setText(folder);
    path_ = field_->text();
    field_->setCursorPosition(0);
}

void CImageFolderDlg::OnBrowse()
{
    // The dialog opens at the folder currently shown.
    const QString chosen = chooser_(path_);
    if (chosen.isEmpty())
        return;
    // A trailing separator is added to the chosen folder before it is shown. The strip then
    // reloads from path_, so field and strip name the same folder.
    ShowPath(FromPath(browse::FolderWithSeparator(ToPath(chosen))));
    services_.ThumbnailStrip().LoadFolder(path_);
}

void CImageFolderDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Unlike the tool bar, nothing is painted when the background bitmap is missing.
    if (!background_.isNull())
        painter.drawImage(rect(), background_);
}
