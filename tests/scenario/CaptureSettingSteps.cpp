// Steps of the capture-settings scenarios.
#include "CaptureSettingSteps.h"

#include "CameraSteps.h"
#include "Scenario.h"

#include "camera/CaptureSaveDlg.h"
#include "camera/FrameRateDlg.h"
#include "camera/ManagerReads.h"
#include "camera/RecordConfigDlg.h"
#include "controls/SkinButton.h"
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
#include <QLineEdit>
#include <QPushButton>

namespace scenario::steps {

QString FileSave(int id)
{
    // The returned string is an object path split on '/' by Input::Find, so scenario steps can
    // pass it straight to Find.
    return Input::Path(CCaptureSaveDlg::IDD, id);
}

bool ChooseCaptureFolder(Modals& answers, const std::filesystem::path& folder)
{
    // Both sides go through cleanPath, so "/tmp/cap/" and "/tmp/cap" compare equal. The answer is
    // registered before the Browse click that opens the chooser.
    const QString wanted = QDir::cleanPath(QString::fromStdString(folder.string()));
    answers.ExpectFileDialog(wanted);
    return Input::Click(Input::Find(FileSave(CCaptureSaveDlg::IDC_BROWSE)))
        && answers.WaitAnswered()
        && WaitUntil(
            [wanted] {
                // The manager's folder is read back on each poll, so this succeeds only once the
                // manager has taken the chosen folder.
                return QDir::cleanPath(
                           QString::fromStdString(camera::ReadRecord().captureConfig.folder))
                    == wanted;
            },
            QStringLiteral("the manager to capture into %1").arg(wanted));
}

bool WithRecordingSettings(Modals& answers, const std::function<bool(QWidget& dialog)>& settings)
{
    answers.Expect(QStringLiteral("the recording settings"), [settings](QWidget& dialog) {
        // The recording settings dialog is recognised by its object name, which is its IDD written
        // as a number.
        if (dialog.objectName() != QString::number(CRecordConfigDlg::IDD)) {
            ADD_FAILURE() << "expected the recording settings, but "
                          << Input::Describe(&dialog).toStdString() << " came";
            return false;
        }
        // Whatever `settings` returns becomes this answer's result.
        return settings(dialog);
    });
    // If the click fails, the chain stops and no answer is waited for.
    return Input::Click(Input::Find(FileSave(CCaptureSaveDlg::IDC_RECORD_CONFIG)))
        && answers.WaitAnswered();
}

QWidget* RecordingSetting(int id)
{
    return Input::Find(Input::Path(CRecordConfigDlg::IDD, id));
}

bool StartVideo()
{
    // The wait only runs if the click reached the Video button; a nonzero recording flag counts as
    // started.
    return Input::Click(Input::Find(FileSave(CCaptureSaveDlg::IDC_VIDEO)))
        && WaitUntil([] { return camera::ReadRecord().recording != 0; },
            QStringLiteral("the recording to start"));
}

bool WaitForRunEnd()
{
    // If the Capture button cannot be found, the result is false at once, without waiting.
    auto* capture = Input::Find<CSkinButton>(FrameRateBar(CFrameRateDlg::IDC_CAPTURE));
    return capture != nullptr
        && WaitUntil(
            [capture] {
                // A cleared recording flag is not enough: the Capture button must also be visible
                // and enabled again before the run counts as over.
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
                   // `file` is captured by reference and reassigned on each poll; an empty path
                   // means no new file has come yet.
                   file = NewFile(folder, before, extension);
                   return !file.empty();
               },
               QStringLiteral("a new %1 file in %2")
                   .arg(extension, QString::fromStdString(folder.string())))
        && WaitForFile(file);
}

bool RecordAndProbe(const std::filesystem::path& folder, ProbedVideo& probed)
{
    // The folder is listed before recording starts, so files already there are never taken as the
    // new one.
    const std::set<std::filesystem::path> before = FilesIn(folder);
    std::filesystem::path file;
    if (!StartVideo() || !WaitForRunEnd()
        || !WaitForNewFile(folder, before, QStringLiteral(".avi"), file))
        return false;
    probed = Ffprobe(file);
    // An unreadable file is reported here, and `probed.ok` is still returned as the result.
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
        // Any other modal, or a file dialog opened for loading, fails the answer.
        if (dialog == nullptr || dialog->acceptMode() != QFileDialog::AcceptSave) {
            ADD_FAILURE() << "expected a save dialog, but " << Input::Describe(&modal).toStdString()
                          << " came";
            return false;
        }
        if (seen != nullptr) {
            // This looks for the file-name field by its object name; if there is no such field, an
            // empty name is joined to the dialog's directory.
            const auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            *seen = dialog->directory().absoluteFilePath(name ? name->text() : QString());
        }
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        // Without a button box, `cancel` stays null and Click reports that there is no such widget
        // and returns false.
        QAbstractButton* cancel = buttons ? buttons->button(QDialogButtonBox::Cancel) : nullptr;
        return Input::Click(cancel);
    });
}

} // namespace scenario::steps
