// Steps that scenarios of the camera side share.
#include "CameraSteps.h"

#include "Scenario.h"

#include "app/TitleBarDlg.h"
#include "browse/ThumbnailListCtrl.h"
#include "browse/ThumbnailStripDlg.h"
#include "camera/CameraPanelDlg.h"
#include "camera/CapturePageDlg.h"
#include "camera/CaptureSaveDlg.h"
#include "camera/ExposureDlg.h"
#include "camera/FrameRateDlg.h"
#include "camera/LiveVideoDlg.h"
#include "camera/ManagerReads.h"
#include "camera/RecordConfigDlg.h"
#include "controls/PanelHeaderDlg.h"
#include "controls/SkinButton.h"
#include "controls/SkinComboBox.h"
#include "controls/SkinNumberEdit.h"
#include "controls/SkinSlider.h"
#include "controls/TimeSpanEdit.h"
#include "platform/cameramgr/AviWriter.h"
#include "platform/cameramgr/CameraManager.h"
#include "platform/cameramgr/ParameterGroupStore.h"
#include "platform/cameramgr/RecordingFolders.h"
#include "platform/cameramgr/VlxCamera.h"
#include "platform/cameramgr/VlxSimulation.h"
#include "platform/imagekit/CxImage.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ResourceFiles.h"
#include "resources/ResourceIds.h"
#include "support/Ffprobe.h"
#include <QGuiApplication>
#include <QImage>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWindow>
#include <cstring>
#include <set>
#include <tiffio.h>

namespace scenario {

void ColourCameraSuite::SetUp()
{
    ScenarioSuite::SetUp();
    ASSERT_TRUE(WaitUntil([] { return camera::ReadRecord().stopped == 0; },
        QStringLiteral("the camera to play"), [] { return QStringLiteral("stopped"); }));
}

} // namespace scenario

namespace scenario::steps {

using camera::ReadCurrent;
using camera::ReadRecord;

QWidget* LivePicture()
{
    return Input::Find(Input::Path(CLiveVideoDlg::IDD, CLiveVideoDlg::IDC_DRAWING));
}

double LiveBrightness()
{
    return scenario::MeanBrightness(scenario::ScreenPixels(LivePicture()));
}

// "2048 x 1536" as a resolution list shows it.
QSize ShownSize(const QString& text)
{
    const QRegularExpressionMatch match
        = QRegularExpression(QStringLiteral("(\\d+)\\s*[xX*]\\s*(\\d+)")).match(text);
    return match.hasMatch() ? QSize(match.captured(1).toInt(), match.captured(2).toInt()) : QSize();
}

QSize ResolutionShown(int listId)
{
    auto* list = Input::Find<CSkinComboBox>(Input::Path(CCameraPanelDlg::IDD, listId));
    return list ? ShownSize(list->currentText()) : QSize();
}

// The exposure the time entry shows, from the texts of its fields.
std::int64_t ExposureShownUs(CTimeSpanEditUs& entry)
{
    static constexpr std::int64_t kUnitUs[] = {60000000, 1000000, 1000, 1};
    std::int64_t us = 0;
    for (int field = 0; field < entry.FieldCount(); ++field)
        us += entry.FieldEdit(field)->text().toLongLong() * kUnitUs[field];
    return us;
}

std::set<std::filesystem::path> FilesIn(const std::filesystem::path& folder)
{
    std::set<std::filesystem::path> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.is_regular_file())
            files.insert(entry.path());
    return files;
}

// The one file in `folder` with `extension` that was not among `before`.
std::filesystem::path NewFile(const std::filesystem::path& folder,
    const std::set<std::filesystem::path>& before, const QString& extension)
{
    for (const std::filesystem::path& file : FilesIn(folder))
        if (!before.contains(file)
            && QString::fromStdString(file.extension().string())
                    .compare(extension, Qt::CaseInsensitive)
                == 0)
            return file;
    return {};
}

std::filesystem::path PlantCutRecording(
    const std::filesystem::path& folder, const std::string& name, int frames, QSize size)
{
    // Written by the recording's own writer elsewhere and its hidden file copied before the
    // writer is dropped: what a kill leaves, under the writer's own naming.
    QTemporaryDir staging;
    AviWriter writer;
    if (!staging.isValid()
        || !writer.Open(staging.path().toStdString(), size.width(), size.height(),
            video::FrameRate {30, 1}, FOURCC_DIB, name))
        return {};
    CxImage frame;
    frame.Create(size.width(), size.height(), 24);
    for (int i = 0; i < frames; ++i) {
        std::memset(frame.GetBits(), 40 * i, frame.GetEffWidth() * size.height());
        if (!writer.AddFrame(frame))
            return {};
    }
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    std::filesystem::path leftover;
    for (const auto& entry : std::filesystem::directory_iterator(staging.path().toStdString()))
        if (std::filesystem::copy_file(entry.path(), folder / entry.path().filename(), error))
            leftover = folder / entry.path().filename();
    writer.Abandon();
    // The manager notes a folder before a recording writes there, beside its groups file.
    const std::filesystem::path notes
        = ParameterGroupStore::DefaultFile().parent_path() / "recording-folders.txt";
    if (leftover.empty() || !RecordingFolders(notes).Add(folder))
        return {};
    return leftover;
}

// A still's size as an outside reader finds it: Qt for BMP and JPEG, libtiff for TIFF, and
// for raw (24-bit rows without a header) the size its length allows at the expected width.
QSize StillSize(const std::filesystem::path& file, const QSize& expected)
{
    const std::string extension = file.extension().string();
    if (extension == ".tif") {
        TIFF* tiff = TIFFOpen(file.c_str(), "r");
        if (tiff == nullptr)
            return {};
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
        TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
        TIFFClose(tiff);
        return QSize(int(width), int(height));
    }
    if (extension == ".raw") {
        const std::uintmax_t bytes = std::filesystem::file_size(file);
        const std::uintmax_t row = std::uintmax_t(expected.width()) * 3;
        return bytes % row == 0 ? QSize(expected.width(), int(bytes / row)) : QSize();
    }
    return QImage(QString::fromStdString(file.string())).size();
}

// ---- the Capture page's controls ----

QString FrameRateBar(int id)
{
    return Input::Path(CFrameRateDlg::IDD, id);
}

// Unfolds the Capture page's section `title` with its toggle, and turns the wheel over the
// page's scroll bar until the section's panel shows whole. A folded section's header is
// first wheeled into view the same way, as a user does to reach its toggle.
[[nodiscard]] bool OpenSection(const QString& title)
{
    auto* header = Input::Find<CPanelHeaderDlg>(Input::Path(CCapturePageDlg::IDD, title));
    auto* page = Input::Find<CCapturePageDlg>(QString::number(CCapturePageDlg::IDD));
    if (header == nullptr || page == nullptr)
        return false;
    const auto whole = [page, header] {
        const QRect shown(header->mapTo(page, QPoint(0, 0)), header->size());
        return page->ClientRect().contains(shown);
    };
    const auto wheelUntilWhole = [&] {
        for (int turn = 0; turn < 20 && !whole(); ++turn) {
            const bool below
                = header->mapTo(page, QPoint(0, header->height())).y() > page->height();
            if (!Input::Wheel(page->ScrollBar(), below ? -1 : 1))
                return false;
        }
        return scenario::WaitUntil(
            whole, QStringLiteral("the section \"%1\" to show whole").arg(title));
    };
    if (!header->IsExpanded()) {
        if (!wheelUntilWhole() || !Input::Click(header->GetToggleButton()))
            return false;
        if (!scenario::WaitUntil([header] { return header->IsExpanded() != 0; },
                QStringLiteral("the section \"%1\" to unfold").arg(title)))
            return false;
    }
    return wheelUntilWhole();
}

[[nodiscard]] bool CloseSection(const QString& title)
{
    auto* header = Input::Find<CPanelHeaderDlg>(Input::Path(CCapturePageDlg::IDD, title));
    if (header == nullptr)
        return false;
    if (header->IsExpanded() && !Input::Click(header->GetToggleButton()))
        return false;
    return scenario::WaitUntil([header] { return header->IsExpanded() == 0; },
        QStringLiteral("the section \"%1\" to fold").arg(title));
}

// Opens Exposure Control and switches the camera to manual or back to automatic exposure
// with the panel's radio buttons.
[[nodiscard]] bool ChooseExposure(bool manual)
{
    if (!OpenSection(LoadString(IDS_SECTION_EXPOSURE_CONTROL)))
        return false;
    const int radio = manual ? CExposureDlg::IDC_MANUAL : CExposureDlg::IDC_AUTO;
    if (!Input::Click(Input::Find(Input::Path(CExposureDlg::IDD, radio))))
        return false;
    return scenario::WaitUntil([manual] { return (ReadCurrent().autoExposure == 0) == manual; },
        manual ? QStringLiteral("auto exposure to go off")
               : QStringLiteral("auto exposure to come back"));
}

// Drags the slider's thumb to the pixel `x` of the slider.
[[nodiscard]] bool DragSlider(CSkinSlider* slider, int x)
{
    if (slider == nullptr)
        return false;
    const int y = slider->height() / 2;
    return Input::Drag(slider, QPoint(slider->PosToPixel(slider->GetPos()), y), QPoint(x, y));
}

// Replaces the text of a field with `text`, typed.
[[nodiscard]] bool TypeInto(QWidget* field, const QString& text)
{
    return Input::Click(field) && Input::Key(Qt::Key_A, Qt::ControlModifier) && Input::Type(text);
}

bool TypeIntoWindow(QWidget* field, const QString& text)
{
    return field != nullptr && Input::GiveKeyboardTo(field->window()) && TypeInto(field, text);
}

[[nodiscard]] bool SetRecordingStopByHand(Modals& answers)
{
    answers.Expect(QStringLiteral("the recording settings"), [](QWidget& dialog) {
        const auto control
            = [](int id) { return Input::Find(Input::Path(CRecordConfigDlg::IDD, id)); };
        return dialog.objectName() == QString::number(CRecordConfigDlg::IDD)
            && Input::Click(control(CRecordConfigDlg::IDC_MANUAL)) && Input::Click(control(IDOK));
    });
    if (!Input::Click(
            Input::Find(Input::Path(CCaptureSaveDlg::IDD, CCaptureSaveDlg::IDC_RECORD_CONFIG))))
        return false;
    if (!answers.WaitAnswered())
        return false;
    return scenario::WaitUntil([] { return ReadRecord().captureConfig.manualStop != 0; },
        QStringLiteral("the camera manager to hold the stop by hand"));
}

} // namespace scenario::steps
