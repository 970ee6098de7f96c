// Steps of the capture-settings scenarios.
#include "CaptureSettingSteps.h"

#include "CameraSteps.h"
#include "Scenario.h"

#include "camera/CaptureSaveDlg.h"
#include "camera/FrameRateDlg.h"
#include "camera/ManagerReads.h"
#include "camera/RecordConfigDlg.h"
#include "controls/SkinButton.h"
#include "controls/SkinComboBox.h"
#include "controls/SkinEdit.h"
#include "platform/cameramgr/CameraManager.h"
#include "platform/cameramgr/VlxSimulation.h"
#include "platform/ui/ResourceFiles.h"
#include "resources/ResourceIds.h"
#include "support/Ffprobe.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

namespace scenario::steps {

namespace {

QString Why(const QWidget* widget, const QString& what)
{
    return QStringLiteral("%1: %2").arg(Input::Describe(widget), what);
}

// Whether a user sees the whole of `widget`: no parent cuts it and nothing stacked above it
// covers its corners or its middle.
QString CutOff(const QWidget* widget)
{
    const QRect whole = widget->rect();
    QRect shown = whole;
    QPoint offset(0, 0);
    for (const QWidget* w = widget; !w->isWindow(); w = w->parentWidget()) {
        offset += w->pos();
        shown &= w->parentWidget()->rect().translated(-offset);
    }
    if (shown != whole)
        return QStringLiteral("only (%1, %2, %3 x %4) of its %5 x %6 show inside its parents")
            .arg(shown.x())
            .arg(shown.y())
            .arg(shown.width())
            .arg(shown.height())
            .arg(whole.width())
            .arg(whole.height());
    // Hit-testing passes by widgets that let the mouse through and follows a mask; a group
    // box is a frame that its neighbours lie on by design.
    if (widget->testAttribute(Qt::WA_TransparentForMouseEvents) || !widget->mask().isEmpty()
        || qobject_cast<const QGroupBox*>(widget) != nullptr)
        return {};
    // What must show of a label is its text, not the spare room of its rectangle.
    QRect drawn = whole;
    if (const auto* label = qobject_cast<const QLabel*>(widget);
        label != nullptr && !label->text().isEmpty() && !label->wordWrap()) {
        const QSize text = label->fontMetrics().size(Qt::TextSingleLine, label->text());
        drawn = QStyle::alignedRect(
                    label->layoutDirection(), label->alignment(), text, label->contentsRect())
                    .adjusted(1, 1, -1, -1)
            & whole;
    }
    const QWidget* top = widget->window();
    const QPoint points[] = {
        drawn.topLeft(), drawn.topRight(), drawn.bottomLeft(), drawn.bottomRight(), drawn.center()};
    for (const QPoint point : points) {
        const QWidget* hit = top->childAt(widget->mapTo(top, point));
        if (hit != widget && !widget->isAncestorOf(hit))
            return QStringLiteral("%1 covers it at (%2, %3)")
                .arg(Input::Describe(hit))
                .arg(point.x())
                .arg(point.y());
    }
    return {};
}

// Whether a text may be shown cut: the user's data (a folder, a file or group name, a
// camera's name) may, with the whole of it in the tooltip; a caption never.
enum class Cut
{
    Never,
    ElidedWithTip,
};

// Whether the text shown in `place` fits it; a cut text must be one that may be cut, end in
// an ellipsis and leave the whole one in the tooltip.
QString Fits(const QWidget* widget, const QFont& font, const QString& whole, const QString& shown,
    const QRect& place, Cut cut)
{
    const int width = QFontMetrics(font).horizontalAdvance(shown);
    if (width > place.width())
        return QStringLiteral("\"%1\" is %2 pixels wide in a place of %3")
            .arg(shown)
            .arg(width)
            .arg(place.width());
    if (shown != whole && cut == Cut::Never)
        return QStringLiteral("the caption \"%1\" is cut to \"%2\" in a place of %3 pixels")
            .arg(whole, shown)
            .arg(place.width());
    if (shown != whole && (!shown.contains(QChar(0x2026)) || widget->toolTip() != whole))
        return QStringLiteral("\"%1\" is shown as \"%2\" with the tooltip \"%3\"")
            .arg(whole, shown, widget->toolTip());
    return {};
}

QString TextFault(const QWidget* widget)
{
    if (const auto* button = dynamic_cast<const CSkinButton*>(widget))
        return button->text().trimmed().isEmpty()
            ? QString()
            : Fits(widget, button->font(), button->text(), button->ShownCaption(),
                button->CaptionRect(), Cut::Never);
    if (const auto* combo = dynamic_cast<const CSkinComboBox*>(widget))
        return combo->currentText().isEmpty() || combo->isEditable()
            ? QString()
            : Fits(widget, combo->parentWidget() ? combo->parentWidget()->font() : combo->font(),
                combo->currentText(), combo->ShownText(), combo->TextRect(), Cut::ElidedWithTip);
    if (const auto* edit = dynamic_cast<const CSkinEdit*>(widget))
        return Fits(widget, edit->font(), edit->text(), edit->ShownText(), edit->TextArea(),
            Cut::ElidedWithTip);
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        if (label->wordWrap() || label->text().isEmpty() || !label->pixmap().isNull())
            return {};
        const QRect place = label->contentsRect().marginsRemoved(
            QMargins(label->margin(), label->margin(), label->margin(), label->margin()));
        return Fits(widget, label->font(), label->text(), label->text(), place, Cut::Never);
    }
    return {};
}

} // namespace

QString FileSave(int id)
{
    return Input::Path(CCaptureSaveDlg::IDD, id);
}

bool ChooseCaptureFolder(Modals& answers, const std::filesystem::path& folder)
{
    const QString wanted = QDir::cleanPath(QString::fromStdString(folder.string()));
    answers.ExpectFileDialog(wanted);
    return Input::Click(Input::Find(FileSave(CCaptureSaveDlg::IDC_BROWSE)))
        && answers.WaitAnswered()
        && WaitUntil(
            [wanted] {
                return QDir::cleanPath(
                           QString::fromStdString(camera::ReadRecord().captureConfig.folder))
                    == wanted;
            },
            QStringLiteral("the manager to capture into %1").arg(wanted));
}

bool WithRecordingSettings(Modals& answers, const std::function<bool(QWidget& dialog)>& settings)
{
    answers.Expect(QStringLiteral("the recording settings"), [settings](QWidget& dialog) {
        if (dialog.objectName() != QString::number(CRecordConfigDlg::IDD)) {
            ADD_FAILURE() << "expected the recording settings, but "
                          << Input::Describe(&dialog).toStdString() << " came";
            return false;
        }
        return settings(dialog);
    });
    return Input::Click(Input::Find(FileSave(CCaptureSaveDlg::IDC_RECORD_CONFIG)))
        && answers.WaitAnswered();
}

QWidget* RecordingSetting(int id)
{
    return Input::Find(Input::Path(CRecordConfigDlg::IDD, id));
}

bool StartVideo()
{
    return Input::Click(Input::Find(FileSave(CCaptureSaveDlg::IDC_VIDEO)))
        && WaitUntil([] { return camera::ReadRecord().recording != 0; },
            QStringLiteral("the recording to start"));
}

bool WaitForRunEnd()
{
    auto* capture = Input::Find<CSkinButton>(FrameRateBar(CFrameRateDlg::IDC_CAPTURE));
    return capture != nullptr
        && WaitUntil(
            [capture] {
                return camera::ReadRecord().recording == 0 && capture->isVisible()
                    && capture->isEnabled();
            },
            QStringLiteral("the run to end and Capture to come back"));
}

bool WaitForNewFile(const std::filesystem::path& folder,
    const std::set<std::filesystem::path>& before, const QString& extension,
    std::filesystem::path& file)
{
    return WaitUntil(
               [&] {
                   file = NewFile(folder, before, extension);
                   return !file.empty();
               },
               QStringLiteral("a new %1 file in %2")
                   .arg(extension, QString::fromStdString(folder.string())))
        && WaitForFile(file);
}

bool RecordAndProbe(const std::filesystem::path& folder, ProbedVideo& probed)
{
    const std::set<std::filesystem::path> before = FilesIn(folder);
    std::filesystem::path file;
    if (!StartVideo() || !WaitForRunEnd()
        || !WaitForNewFile(folder, before, QStringLiteral(".avi"), file))
        return false;
    probed = Ffprobe(file);
    if (!probed.ok)
        ADD_FAILURE() << "ffprobe cannot read " << file;
    return probed.ok;
}

std::uint64_t FramesDelivered()
{
    return VlxSimManager().FramesProduced();
}

std::uint64_t CameraClockMs()
{
    return VlxSimManager().NowMs();
}

void SetFrameCost(std::uint32_t milliseconds)
{
    VlxSimManager().SetFrameCostForTest(milliseconds);
}

void ExpectSaveDialogCancelled(Modals& answers, QString* seen)
{
    answers.Expect(QStringLiteral("the save dialog, to cancel it"), [seen](QWidget& modal) {
        auto* dialog = qobject_cast<QFileDialog*>(&modal);
        if (dialog == nullptr || dialog->acceptMode() != QFileDialog::AcceptSave) {
            ADD_FAILURE() << "expected a save dialog, but " << Input::Describe(&modal).toStdString()
                          << " came";
            return false;
        }
        if (seen != nullptr) {
            const auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            *seen = dialog->directory().absoluteFilePath(name ? name->text() : QString());
        }
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        QAbstractButton* cancel = buttons ? buttons->button(QDialogButtonBox::Cancel) : nullptr;
        return Input::Click(cancel);
    });
}

QStringList TextsThatDoNotFit(const QWidget* root)
{
    QStringList faults;
    QList<const QWidget*> widgets {root};
    for (const QWidget* child : root->findChildren<const QWidget*>())
        widgets.push_back(child);
    for (const QWidget* widget : widgets) {
        if (!widget->isVisible()
            || (widget != root && (widget->isWindow() || widget->window() != root->window())))
            continue;
        if (const QString text = TextFault(widget); !text.isEmpty())
            faults << Why(widget, text);
        if (widget == root)
            continue;
        if (const QString cut = CutOff(widget); !cut.isEmpty())
            faults << Why(widget, cut);
    }
    return faults;
}

} // namespace scenario::steps
