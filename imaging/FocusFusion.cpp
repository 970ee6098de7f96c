// The focus-stack fusion from files.
#include "imaging/FocusFusion.h"

#include "platform/files/AtomicFile.h"
#include "platform/files/FileBytes.h"
#include "platform/fusion/FocusSelect.h"
#include "platform/fusion/Fuselib.h"
#include "platform/imagekit/PictureFileLimit.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <climits>
#include <cstdio>

namespace imaging {

// The month is zero-based in std::tm, hence the +1. For example, month index 2, day 5, 14:07:09
// gives "EDoF_P0305140709.jpg". The 64-byte buffer bounds the text, and snprintf truncates rather
// than overruns if a field prints wider than two digits.
std::string DepthOfFieldName(const std::tm& time)
{
    char text[64];
    std::snprintf(text, sizeof text, "EDoF_P%02d%02d%02d%02d%02d.jpg", time.tm_mon + 1,
        time.tm_mday, time.tm_hour, time.tm_min, time.tm_sec);
    return text;
}

// The whole file is first read into memory, capped by the size its signature allows. The bytes are
// then decoded from that copy. A size above INT_MAX is refused because the decoder's buffer length
// is an int. Every failure returns an empty Mat, which callers test with empty().
cv::Mat ReadPictureFile(const std::string& path, int flags)
{
    files::FileBytes file;
    if (imagekit::ReadPictureFile(path, file, imagekit::LargestBySignature)
            != imagekit::PictureFileRead::Read
        || file.Bytes().size() > std::size_t(INT_MAX))
        return {};
    return cv::imdecode(cv::_InputArray(file.Bytes().data(), int(file.Bytes().size())), flags);
}

bool IsFusionFormat(ImageFormatId id)
{
    switch (id) {
    case ImageFormat::Bmp:
    case ImageFormat::Jpeg:
    case ImageFormat::Png:
    case ImageFormat::Tiff:
    case ImageFormat::Jp2:
    case ImageFormat::Jpc:
    case ImageFormat::Pnm:
    case ImageFormat::Ras:
        return true;
    default:
        return false;
    }
}

namespace {

// Reads a picture of the stack and its focus map; the status says why not.
FusionStatus ReadWithMap(
    const FusionRequest& request, const std::string& name, cv::Mat& image, cv::Mat& focus)
{
    // The picture before goes first: assigning the new one would hold both for a moment,
    // a third picture beside the fused one and the two maps.
    image.release();
    // The request's folder has no trailing '/', so one is added here. IMREAD_COLOR yields 8-bit
    // three-channel pixels whatever the file holds.
    image = ReadPictureFile(request.folder + "/" + name, cv::IMREAD_COLOR);
    if (image.empty())
        return FusionStatus::Unreadable;
    // A file whose size differs from the one recorded when the stack was chosen stops the fusion
    // with its name. KeepSharper needs pictures and maps of equal size.
    if (image.cols != request.width || image.rows != request.height)
        return FusionStatus::SizeChanged;
    // Without a custom measure, the fusion library's ExtendDeepOfField builds the map. Any
    // non-zero return counts as failure.
    const int measured
        = request.measure ? request.measure(image, focus) : ExtendDeepOfField(image, focus);
    // A map of the wrong size or not single-float is treated like an unreadable picture, since the
    // merge indexes it pixel for pixel with the image.
    if (measured != 0 || focus.size() != image.size() || focus.type() != CV_32F)
        return FusionStatus::Unreadable;
    return FusionStatus::Done;
}

} // namespace

FusionResult FuseFocusStack(
    const FusionRequest& request, const FusionProgress& progress, const std::atomic<bool>& cancel)
{
    FusionResult result;
    // With no names, the default result is returned, whose status is NoPictures.
    const int total = int(request.names.size());
    if (total < 1)
        return result;

    cv::Mat fused;
    cv::Mat fusedFocus;
    // The first picture seeds both the fused image and its map. Each later picture is merged into
    // them.
    result.status = ReadWithMap(request, request.names[0], fused, fusedFocus);
    if (result.status != FusionStatus::Done) {
        result.failedName = request.names[0];
        return result;
    }
    if (progress)
        progress(1, total);

    cv::Mat image;
    cv::Mat focus;
    for (int i = 1; i < total; ++i) {
        // Cancel is polled only before each further picture. A cancel that arrives after the last
        // picture is read still lets the fusion finish and write its file.
        if (cancel.load()) {
            result.status = FusionStatus::Cancelled;
            return result;
        }
        result.status = ReadWithMap(request, request.names[i], image, focus);
        if (result.status != FusionStatus::Done) {
            result.failedName = request.names[i];
            return result;
        }
        // The merge is done in place, so only one offered picture and its map are held beside the
        // fused pair.
        fusion::KeepSharper(fused, fusedFocus, image, focus);
        if (progress)
            progress(i + 1, total);
    }
    // The last offered picture and the maps are done with; the finish needs one more
    // picture of the fused size.
    image.release();
    focus.release();
    fusedFocus.release();

    cv::Mat blurred;
    // A sigma of 0 lets OpenCV derive it from the 3 x 3 kernel. usm then writes the sharpened
    // result back into fused.
    cv::GaussianBlur(fused, blurred, cv::Size(3, 3), 0, 0);
    usm(blurred, fused);
    blurred.release();

    std::vector<std::uint8_t> encoded;
    // Encoding to JPEG happens in memory, so a failed encode leaves no file behind.
    if (!cv::imencode(".jpg", fused, encoded)) {
        result.status = FusionStatus::SaveFailed;
        return result;
    }
    // WriteNewFile yields an empty result on failure. Otherwise it yields the path actually
    // written, which may carry a number when the plain name exists, and that path becomes
    // outputPath.
    const auto written = files::WriteNewFile(
        std::filesystem::path(request.folder) / DepthOfFieldName(request.time), encoded);
    if (!written) {
        result.status = FusionStatus::SaveFailed;
        return result;
    }
    result.status = FusionStatus::Done;
    result.outputPath = written->string();
    return result;
}

} // namespace imaging
