// The per-pixel choice of a focus stack, one further picture at a time.
#pragma once

#include <opencv2/core.hpp>

namespace fusion {

// Where `imageFocus` is at least as large in magnitude as `fusedFocus`, the image's
// pixel goes into `fused` and its focus value (with its sign) into `fusedFocus`: a tie
// goes to the later picture, and a comparison with a value that is not a number is
// false, so an offered NaN never takes a pixel and a kept one is never replaced. So a
// whole stack is fused with two pictures and two maps in memory. Pictures: 8-bit, 1 or
// 3 channels, alike; maps: CV_32F of their size. False, with nothing changed, on any
// mismatch.
bool KeepSharper(
    cv::Mat& fused, cv::Mat& fusedFocus, const cv::Mat& image, const cv::Mat& imageFocus);

} // namespace fusion
