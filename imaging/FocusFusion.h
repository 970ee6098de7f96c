// Fusing a focus stack from its files into one picture sharp everywhere, and the name of
// the result. Qt-free; runs on the depth-of-field dialog's worker.
//
// Every picture is read again when the fusion runs, so a file replaced or shrunk after it
// was chosen is refused with its name rather than read past its end. Only the fused
// picture, its focus map and the picture being offered with its map are in memory at a
// time.
#pragma once

#include "platform/imagekit/ImageFormat.h"

#include <opencv2/core.hpp>

#include <atomic>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace imaging {

enum class FusionStatus
{
    Done,
    NoPictures,
    Unreadable, // a picture could not be read (failedName)
    SizeChanged, // a picture no longer has the stack's size (failedName)
    SaveFailed,
    Cancelled,
};

struct FusionResult
{
    FusionStatus status = FusionStatus::NoPictures;
    std::string failedName;
    std::string outputPath; // set when done
};

// "EDoF_P" + month, day, hour, minute, second, two digits each, + ".jpg".
std::string DepthOfFieldName(const std::tm& time);

struct FusionRequest
{
    std::string folder; // the pictures' folder, without a trailing '/'
    std::vector<std::string> names; // file names in the folder, in stack order
    int width = 0; // the size the pictures had when chosen
    int height = 0;
    std::tm time {}; // names the result
    // The focus measure (the fusion library's by default); 0 when the map was made.
    std::function<int(const cv::Mat& image, cv::Mat& focus)> measure;
};

// A picture file decoded as cv::imread(path, flags) decodes it, but from a copy read whole
// first: OpenCV maps some files (TIFF), and a mapped file that another program shortens
// meanwhile takes the process down. Empty when the file cannot be read or decoded, or is
// larger than any picture of its content's format (imagekit::LargestBySignature), which is
// then not read.
cv::Mat ReadPictureFile(const std::string& path, int flags);
// Whether ReadPictureFile decodes pictures of the program's format `id`: BMP, JPEG, PNG,
// TIFF, JPEG 2000 files and code streams, the PNM family and Sun raster. The depth-of-field
// dialog offers only those, never a video or raw file, which it could not read.
bool IsFusionFormat(ImageFormatId id);

// Called after each picture is merged: (pictures done, pictures in all).
using FusionProgress = std::function<void(int done, int total)>;

// Reads each picture as 8-bit colour, keeps at each pixel the colour of the picture whose
// focus measure is largest in magnitude (ties to the later picture), smooths the result
// with a 3 x 3 Gaussian, sharpens it with the unsharp mask and writes it as a JPEG file
// into the folder under DepthOfFieldName(time), numbered when that exists. The file is
// written whole under a temporary name first, so nothing is ever overwritten or left
// half-written. `cancel` is polled between pictures.
FusionResult FuseFocusStack(
    const FusionRequest& request, const FusionProgress& progress, const std::atomic<bool>& cancel);

} // namespace imaging
