// The print layout window.
#include "measuring/PrintLayoutDlg.h"

#include "controls/SkinBitmap.h"
#include "controls/SkinButton.h"
#include "controls/SkinNumberEdit.h"
#include "measuring/DialogUnits.h"
#include "measuring/PrintLayoutRules.h"
#include "picture/ImageFileDialog.h"
#include "picture/ImageManager.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Messages.h"
#include "resources/MessageIds.h"
#include "resources/ResourceIds.h"
#include "services/Services.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>

#include <algorithm>

using measuring::DluRect;

namespace {

// These are MakeButton's kinds. Any value other than 1 or 2 makes a push button.
constexpr int kCheck = 1;
constexpr int kRadio = 2;
constexpr int kPush = 0;

} // namespace

CPrintLayoutDlg::CPrintLayoutDlg(CImageManager& engine, Services& services, QWidget* mainWindow)
    : QWidget(mainWindow, mainWindow ? Qt::Tool : Qt::Window)
    , engine_(engine)
    , services_(services)
{
    setObjectName(QString::number(IDD));
    setWindowTitle(QStringLiteral("Print"));
    background_ = SkinBitmap::LoadFile(QStringLiteral("panel_small_bg.bmp"));

    // The preview keeps its corner and takes the engine's preview size.
    preview_ = QRect(measuring::DluX(131), measuring::DluY(7), kPreviewWidth, kPreviewHeight);
    // The window is at least 405 by 342 dialog units, but grows to keep 9 pixels of margin right
    // of and below the preview. The preview's size is taken in pixels, unconverted, so a larger
    // engine preview widens the window.
    setFixedSize(std::max(measuring::DluX(405), preview_.right() + 9),
        std::max(measuring::DluY(342), preview_.bottom() + 9));

    MakeButton(IDC_DATE, DluRect(13, 17, 9, 9), kCheck, {});
    optionLabels_[0] = MakeLabel(QStringLiteral("Date"), DluRect(26, 17, 30, 9));
    MakeButton(IDC_FILENAME, DluRect(13, 38, 9, 9), kCheck, {});
    optionLabels_[1] = MakeLabel(QStringLiteral("FileName"), DluRect(26, 38, 36, 9));
    MakeButton(IDC_BORDER, DluRect(63, 38, 9, 9), kCheck, {});
    optionLabels_[2] = MakeLabel(QStringLiteral("Image Border"), DluRect(76, 38, 50, 9));
    CSkinButton* fixed = MakeButton(IDC_FIXED, DluRect(11, 87, 10, 11), kRadio, {});
    fixed->SetGroupStart(true);
    MakeButton(IDC_FULL, DluRect(11, 68, 10, 11), kRadio, {});
    optionLabels_[3] = MakeLabel(QStringLiteral("Full"), DluRect(23, 69, 40, 9));
    optionLabels_[4] = MakeLabel(QStringLiteral("Fixed Multiple"), DluRect(23, 88, 50, 9));

    // The percent field is limited to the rules' percent range. Its event filter makes Enter and
    // Esc commit the value.
    percent_ = new CSkinNumberEdit(this);
    percent_->SetDlgCtrlID(IDC_PERCENT);
    percent_->setObjectName(QString::number(IDC_PERCENT));
    percent_->setGeometry(DluRect(75, 88, 34, 12));
    percent_->setAlignment(Qt::AlignCenter);
    percent_->SetBitmaps(294, 295);
    percent_->SetRange(measuring::kMinPercent, measuring::kMaxPercent);
    percent_->installEventFilter(this);

    MakeButton(IDC_LOAD, DluRect(7, 123, 54, 12), kPush, QStringLiteral("Load Iamge"));
    MakeButton(IDC_PRINT, DluRect(69, 123, 54, 12), kPush, QStringLiteral("Print"));
    MakeButton(IDC_CLOSE_ALL, DluRect(7, 151, 54, 12), kPush, QStringLiteral("Close All"));
    MakeButton(IDC_EXIT, DluRect(69, 151, 54, 12), kPush, QStringLiteral("Exit"));

    // The same filter sits on the window and on every button from MakeButton, so Return, Enter and
    // Esc commit the percent wherever focus is among them.
    installEventFilter(this);
    // The default chooser opens in the image folder panel's path and accepts only existing files.
    // The filter starts on all supported picture formats.
    chooser_ = [](std::string& path, const std::string& folder) {
        // Every picture the kit reads is offered first, as the browse tool bar's Open does.
        int type = ImageFormat::AllSupported;
        return PromptForImageFile(path, &folder, 0, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, 1, &type)
            != 0;
    };

    OnMessage(WM_COMMAND, [this](WPARAM wParam, LPARAM) -> LRESULT {
        if (((wParam >> 16) & 0xFFFF) == BN_CLICKED)
            OnButton(int(wParam & 0xFFFF));
        return 0;
    });
    // Leaving the field settles it as Enter does, so it never shows a percent that is not
    // the stored one.
    OnMessage(WM_KILLFOCUS, [this](WPARAM id, LPARAM) -> LRESULT {
        // Once closing_ is set, focus loss no longer commits, so a close does not store a
        // half-typed percent.
        if (id == WPARAM(IDC_PERCENT) && !closing_)
            CommitPercent();
        return 0;
    });

    // QRect::right() is inclusive, so the engine's right and bottom edges are built as left +
    // width and top + height. For example, left 200 and width 400 give right 600.
    const CxRect area {preview_.left(), preview_.top(), preview_.left() + preview_.width(),
        preview_.top() + preview_.height()};
    engine_.SetPrintArea(&area);
    ShowStoredPercent();
    UpdateControls();
}

CPrintLayoutDlg::~CPrintLayoutDlg() = default;

// Each kind picks its own skin set. Every button gets the event filter, so key presses on it reach
// eventFilter.
CSkinButton* CPrintLayoutDlg::MakeButton(int id, const QRect& rect, int kind, const QString& text)
{
    auto* button = new CSkinButton(this,
        kind == kCheck       ? ButtonBehaviour::CheckBox
            : kind == kRadio ? ButtonBehaviour::RadioButton
                             : ButtonBehaviour::PushButton);
    button->SetDlgCtrlID(id);
    button->setObjectName(QString::number(id));
    button->setGeometry(rect);
    button->setText(text);
    if (kind == kCheck)
        button->SetBitmaps(180, 179, 0, 181, 0, 0, 0, 0, 4);
    else if (kind == kRadio)
        button->SetBitmaps(183, 182, 0, 184, 0, 0, 0, 0, 4);
    else
        button->SetBitmaps(677, 676, 679, 678, 0, 0, 0, 0, 4);
    button->installEventFilter(this);
    return button;
}

QLabel* CPrintLayoutDlg::MakeLabel(const QString& text, const QRect& rect)
{
    auto* label = new QLabel(text, this);
    label->setGeometry(rect);
    label->setAttribute(Qt::WA_TranslucentBackground);
    return label;
}

CSkinButton* CPrintLayoutDlg::Button(int id) const
{
    // Buttons are found by the object name set to their id, among direct children only. The
    // callers dereference the result, so they rely on every id having been created in the
    // constructor.
    return findChild<CSkinButton*>(QString::number(id), Qt::FindDirectChildrenOnly);
}

void CPrintLayoutDlg::UpdateControls()
{
    // Whether each control is enabled depends only on the number of images in the print list.
    const int n = int(engine_.GetPrintSettings().images.size());
    const measuring::PrintControlStates states = measuring::PrintControlsFor(n);
    for (int id : {IDC_DATE, IDC_FILENAME, IDC_BORDER, IDC_FULL, IDC_FIXED})
        Button(id)->setEnabled(states.options);
    for (QWidget* label : optionLabels_)
        label->setEnabled(states.options);
    percent_->setEnabled(states.options);
    Button(IDC_CLOSE_ALL)->setEnabled(states.closeAll);
    Button(IDC_PRINT)->setEnabled(states.print);
    Button(IDC_LOAD)->setEnabled(states.load);
    update();
}

// Full and Fixed are set from one flag, so exactly one of them is ticked. The percent field is
// enabled only in fixed mode, which narrows whatever UpdateControls set when it runs after it.
void CPrintLayoutDlg::LoadSettings()
{
    const measuring::PrintLayoutValues values
        = measuring::ValuesFromSettings(engine_.GetPrintSettings());
    Button(IDC_DATE)->SetCheck(values.showDate);
    Button(IDC_FILENAME)->SetCheck(values.showFileName);
    Button(IDC_BORDER)->SetCheck(values.showBorder);
    Button(IDC_FIXED)->SetCheck(values.fixedMode);
    Button(IDC_FULL)->SetCheck(!values.fixedMode);
    ShowStoredPercent();
    percent_->setEnabled(values.fixedMode);
}

// The field is rewritten only when its text differs from the stored percent.
void CPrintLayoutDlg::ShowStoredPercent()
{
    const QString stored = QString::number(engine_.GetPrintSettings().fixedPercent);
    if (percent_->text() != stored)
        percent_->setText(stored);
}

void CPrintLayoutDlg::RepaintPreview()
{
    repaint(preview_);
}

void CPrintLayoutDlg::AddImage(const QString& path)
{
    // Once the list already holds the maximum number of images, a message is shown and nothing is
    // added.
    if (engine_.GetPrintSettings().images.size() >= std::size_t(PrintSettings::kMaxImages)) {
        AfxMessageBox(IDS_PRINT_IMAGES_FULL, MB_OK);
        return;
    }
    // A picture that cannot be loaded is left out without a word.
    engine_.AddToPrintList(path.toStdString().c_str());
    // The preview is repainted and the controls are re-enabled for the new count. LoadSettings
    // runs last, so the fixed-mode rule for the percent field wins.
    RepaintPreview();
    UpdateControls();
    LoadSettings();
}

// The rules decide whether the text is stored: a disabled field or rejected text leaves the
// settings unchanged. The field is then reset to the stored value either way, so a rejected entry
// is reverted on screen.
void CPrintLayoutDlg::CommitPercent()
{
    const measuring::PercentEntry entry = measuring::JudgePercentEntry(percent_->isEnabled(),
        percent_->text().toStdString(), engine_.GetPrintSettings().fixedPercent);
    if (entry.store) {
        PrintSettings settings = engine_.GetPrintSettings();
        measuring::CommitPercent(settings, entry.percent);
        engine_.SetPrintSettings(settings);
        RepaintPreview();
    }
    ShowStoredPercent();
}

void CPrintLayoutDlg::OnButton(int id)
{
    switch (id) {
    case IDC_DATE:
    case IDC_FILENAME:
    case IDC_BORDER:
        OnOption(id);
        break;
    case IDC_FULL:
    case IDC_FIXED: {
        // The settings are copied, switched by the rules and written back whole.
        PrintSettings settings = engine_.GetPrintSettings();
        if (id == IDC_FULL)
            measuring::SwitchToFull(settings);
        else
            measuring::SwitchToFixed(settings);
        engine_.SetPrintSettings(settings);
        RepaintPreview();
        // Reloading makes the radio checks and the percent field's enabled state follow the stored
        // mode.
        LoadSettings();
        break;
    }
    case IDC_LOAD:
        OnLoad();
        break;
    case IDC_CLOSE_ALL:
        engine_.ClearPrintList();
        RepaintPreview();
        UpdateControls();
        // Clearing stores 100 % again.
        ShowStoredPercent();
        break;
    case IDC_PRINT:
        // Print is sent synchronously to the picture view's window as its print command.
        SendMessage(HandleOf(services_.PictureView().GetWidget()), WM_COMMAND, ID_FILE_PRINT, 0);
        break;
    case IDC_EXIT:
        close();
        break;
    default:
        break;
    }
}

void CPrintLayoutDlg::OnOption(int id)
{
    PrintSettings settings = engine_.GetPrintSettings();
    // The button already holds its new check when this handler runs.
    const int checked = Button(id)->GetCheck();
    if (id == IDC_DATE)
        settings.showDate = checked;
    else if (id == IDC_FILENAME)
        settings.showFileName = checked;
    else
        settings.showBorder = checked;
    engine_.SetPrintSettings(settings);
    RepaintPreview();
}

void CPrintLayoutDlg::OnLoad()
{
    std::string path;
    const std::string folder = services_.ImageFolderPanel().GetPath().toStdString();
    // A missing chooser, a cancel or an empty path leaves the list unchanged. Unlike AddImage,
    // this path does not check the image limit here.
    if (!chooser_ || !chooser_(path, folder) || path.empty())
        return;
    engine_.AddToPrintList(path.c_str());
    RepaintPreview();
    UpdateControls();
    LoadSettings();
}

void CPrintLayoutDlg::ClearAndReport()
{
    // The engine's print list is emptied first. The frame is then told through a posted message,
    // which it handles after this call returns.
    engine_.ClearPrintList();
    PostMessage(HandleOf(services_.MainFrame().GetWidget()), WM_PRINT_CLOSED, 0, 0);
}

void CPrintLayoutDlg::closeEvent(QCloseEvent* event)
{
    // Exit and the close box alike; the frame deletes the window when it hears of it.
    if (!closing_) {
        // Setting the flag first makes the clear and the report happen once, even if the window is
        // closed again. It also blocks the focus-loss commit.
        closing_ = true;
        ClearAndReport();
    }
    event->accept();
    // The window is only hidden here; the frame deletes it.
    hide();
}

bool CPrintLayoutDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // On any watched widget, these keys commit the percent and are consumed, so Esc never
        // closes the window and Enter never clicks the focused button.
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
            CommitPercent();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CPrintLayoutDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!background_.isNull())
        painter.drawImage(rect(), background_);
    painter.setPen(QColor(128, 128, 128));
    painter.setBrush(Qt::white);
    // The rectangle is grown by one pixel up and left, so the grey frame and white fill cover the
    // preview area.
    painter.drawRect(preview_.adjusted(-1, -1, 0, 0));
    painter.setPen(QColor(150, 158, 170));
    painter.drawLine(
        measuring::DluX(7), measuring::DluY(57), measuring::DluX(123), measuring::DluY(57));
    painter.drawLine(
        measuring::DluX(7), measuring::DluY(105), measuring::DluX(123), measuring::DluY(105));
    // The engine's preview is drawn last, over the white box.
    engine_.DrawPrintPreview(&painter);
}
