// The focus-fusion calls the program makes: the focus map of one picture of a focus
// stack, and the unsharp mask that finishes the fused picture.
//
// Thread: any; each call uses OpenCV's worker threads for its rows.
#pragma once

#include <opencv2/core.hpp>

// Fills `focusMap` (CV_32F, the image's height x width; allocated when it is not) with
// a measure of how sharp `image` (8-bit, 3 channels or grey) is around each pixel:
// never negative, larger where sharper, and smoothed over a window so that choosing,
// pixel by pixel, the picture with the largest value picks whole regions and no halos
// beside sharp edges. 0 on success, -1 for an image of another type.
int ExtendDeepOfField(const cv::Mat& image, cv::Mat& focusMap);

// Sharpens `image` in place by its difference from `blurred` (its Gaussian-smoothed
// copy, same size and type): image + (image - blurred), rounded and kept within
// 0..255. 0 on success, -1 on a mismatch.
int usm(const cv::Mat& blurred, cv::Mat& image);
