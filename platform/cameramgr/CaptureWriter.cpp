// Capture files: still encoding, AVI recordings, names that never replace a file.
#include "platform/cameramgr/CaptureWriter.h"

#include "platform/cameramgr/CaptureFile.h"
#include "platform/imagekit/CxImage.h"

#include <QDateTime>

#include <cstdio>
#include <system_error>
#include <utility>
#include <vector>

namespace {

// The folder as typed; a trailing backslash left by a folder chooser is not part of it.
std::filesystem::path FolderOf(const std::string& folder)
{
    std::string f = folder;
    while (f.size() > 1 && (f.back() == '\\' || f.back() == '/'))
        f.pop_back();
    return std::filesystem::path(f);
}

// Draws a transparent overlay (ARGB32) over a 24-bit picture of the same size.
void Composite(CxImage& image, const QImage& argb)
{
    if (argb.isNull() || argb.width() != image.GetWidth() || argb.height() != image.GetHeight())
        return;
    for (int y = 0; y < image.GetHeight(); ++y) {
        const QRgb* o = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        std::uint8_t* p = image.GetBits() + std::size_t(y) * image.GetEffWidth();
        for (int x = 0; x < image.GetWidth(); ++x, p += 3) {
            const int a = qAlpha(o[x]);
            if (a == 0)
                continue;
            p[0] = std::uint8_t((qBlue(o[x]) * a + p[0] * (255 - a)) / 255);
            p[1] = std::uint8_t((qGreen(o[x]) * a + p[1] * (255 - a)) / 255);
            p[2] = std::uint8_t((qRed(o[x]) * a + p[2] * (255 - a)) / 255);
        }
    }
}

} // namespace

CaptureWriter::CaptureWriter(const CaptureConfig& config, QImage overlay)
    : config_(config)
    , folder_(FolderOf(config.folder))
    , stem_(Stem(config))
    , overlay_(overlay.isNull() ? QImage() : overlay.convertToFormat(QImage::Format_ARGB32))
{ }

const char* CaptureWriter::Extension(std::uint8_t format)
{
    switch (format) {
    case CAPTURE_FORMAT_JPG:
        return ".jpg";
    case CAPTURE_FORMAT_BMP:
        return ".bmp";
    case CAPTURE_FORMAT_RAW:
        return ".raw";
    case CAPTURE_FORMAT_TIF:
        return ".tif";
    case CAPTURE_FORMAT_VIDEO:
        return ".avi";
    default:
        return nullptr;
    }
}

std::string CaptureWriter::Stem(const CaptureConfig& config)
{
    return config.fileName.empty() ? std::string("Image") : config.fileName;
}

std::filesystem::path CaptureWriter::Candidate(int i, const char* extension) const
{
    if (i > 1000000)
        return {};
    const bool video = config_.format == CAPTURE_FORMAT_VIDEO;
    std::string name;
    if (config_.useSaveDialog && !video) {
        name = i == 0 ? stem_ : stem_ + "_" + std::to_string(i);
    } else if (config_.timeStampNames) {
        name = stem_ + "_"
            + QDateTime::currentDateTime()
                  .toString(QStringLiteral("yyyyMMdd_HHmmss_zzz"))
                  .toStdString();
        if (i > 0)
            name += "_" + std::to_string(i);
    } else {
        char number[16];
        std::snprintf(number, sizeof number, "_%04d", nextNumber_ + i);
        name = stem_ + number;
    }
    return folder_ / (name + extension);
}

std::filesystem::path CaptureWriter::NameToGet(const char* extension) const
{
    // The first name no file holds (a dangling link holds its name too), as the commit
    // would pick it: a failure names the file that could not be written, never a picture
    // already there. A name that cannot even be looked up is where the write stops too.
    for (int i = 0;; ++i) {
        std::filesystem::path name = Candidate(i, extension);
        if (name.empty())
            return Candidate(0, extension);
        std::error_code error;
        if (std::filesystem::symlink_status(name, error).type()
                == std::filesystem::file_type::not_found
            || error)
            return name;
    }
}

void CaptureWriter::Compose(CxImage& image) const
{
    Composite(image, overlay_);
}

void CaptureWriter::NoteFailure(const std::filesystem::path& file, int error, std::string reason)
{
    if (reason.empty())
        reason = error != 0 ? std::generic_category().message(error) : "The encoder failed.";
    failure_ = Failure {file, error, std::move(reason), 0};
}

std::optional<CaptureWriter::Failure> CaptureWriter::TakeFailure()
{
    return std::exchange(failure_, std::nullopt);
}

int CaptureWriter::MakeFolder() const
{
    std::error_code error;
    std::filesystem::create_directories(folder_, error);
    return error.value();
}

std::optional<std::filesystem::path> CaptureWriter::WriteStill(CxImage& image)
{
    Compose(image);
    const char* extension = Extension(config_.format);
    std::vector<std::uint8_t> bytes;
    bool encoded = true;
    switch (config_.format) {
    case CAPTURE_FORMAT_JPG:
        encoded = image.Encode(bytes, ImageFormat::Jpeg);
        break;
    case CAPTURE_FORMAT_BMP:
        encoded = image.Encode(bytes, ImageFormat::Bmp);
        break;
    case CAPTURE_FORMAT_TIF:
        encoded = image.Encode(bytes, ImageFormat::Tiff);
        break;
    default: // raw: the rows top-down, 3 bytes per pixel (blue, green, red), no header
        bytes.reserve(std::size_t(image.GetWidth()) * image.GetHeight() * 3);
        for (int y = 0; y < image.GetHeight(); ++y) {
            const std::uint8_t* row = image.GetBits() + std::size_t(y) * image.GetEffWidth();
            bytes.insert(bytes.end(), row, row + std::size_t(image.GetWidth()) * 3);
        }
        break;
    }
    if (!encoded) {
        NoteFailure(NameToGet(extension), 0, image.GetLastError());
        return std::nullopt;
    }
    const int folderError = MakeFolder();
    CaptureFile file;
    if (!file.Open(folder_)) {
        // A folder that could not be made is the first cause of the ones that follow.
        NoteFailure(NameToGet(extension), folderError != 0 ? folderError : file.Error());
        return std::nullopt;
    }
    std::optional<int> tried; // the last name the commit tried
    std::optional<std::filesystem::path> path;
    if (file.Write(bytes))
        path = file.Commit([&](int i) {
            tried = i;
            return Candidate(i, extension);
        });
    if (!path) {
        // A commit stops at the name it could not take; a write or flush before it, at the
        // name the still was to get.
        const std::filesystem::path failed = tried ? Candidate(*tried, extension) : "";
        NoteFailure(failed.empty() ? NameToGet(extension) : failed, file.Error());
        return std::nullopt;
    }
    // Numbering goes on after the name just taken.
    nextNumber_ += *tried + 1;
    return path;
}

CaptureRun::FrameResult CaptureWriter::AddVideoFrame(
    CxImage& image, double fps, std::uint64_t timeMs)
{
    Compose(image);
    if (!aviOpen_) {
        const int folderError = MakeFolder();
        // The hidden file carries the name it is meant to get, for recovery after a crash.
        intended_ = NameToGet(".avi");
        nominalRate_ = video::FrameRateOf(fps);
        framesTimed_ = 0;
        aviOpen_ = avi_.Open(folder_, image.GetWidth(), image.GetHeight(), nominalRate_,
            config_.codecFourcc, intended_.filename().string());
        if (!aviOpen_) {
            NoteFailure(intended_, folderError != 0 ? folderError : avi_.Error());
            return CaptureRun::FrameResult::Failed;
        }
    }
    if (!avi_.Accepts(image.GetWidth(), image.GetHeight()))
        return CaptureRun::FrameResult::SizeChanged;
    if (avi_.AddFrame(image)) {
        if (framesTimed_++ == 0)
            firstFrameMs_ = timeMs;
        lastFrameMs_ = timeMs;
        return CaptureRun::FrameResult::Added;
    }
    if (avi_.Full())
        return CaptureRun::FrameResult::FileFull;
    NoteFailure(intended_, avi_.Error());
    return CaptureRun::FrameResult::WriteFailed;
}

std::optional<std::filesystem::path> CaptureWriter::FinishVideo()
{
    if (!aviOpen_ || avi_.FrameCount() == 0) {
        avi_.Abandon();
        return std::nullopt;
    }
    // Frames a full disk made the file give up from its end came at the same rate as the
    // ones it kept.
    const std::optional<std::filesystem::path> saved
        = avi_.Finish([&](int i) { return Candidate(i, ".avi"); },
            video::AchievedFrameRate(nominalRate_, framesTimed_, firstFrameMs_, lastFrameMs_));
    // A disk that filled up only for the index is a failure too.
    if (!failure_ && (!saved || avi_.CutShort()))
        NoteFailure(intended_, avi_.Error());
    if (failure_ && saved) {
        failure_->file = *saved;
        failure_->framesKept = avi_.FrameCount();
    }
    return saved;
}
