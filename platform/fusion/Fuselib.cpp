// The focus-fusion calls over the focus measure and an unsharp mask.
#include "platform/fusion/Fuselib.h"

#include "platform/fusion/FocusMeasure.h"

int ExtendDeepOfField(const cv::Mat& image, cv::Mat& focusMap)
{
    return fusion::MeasureFocus(image, focusMap) ? 0 : -1;
}

int usm(const cv::Mat& blurred, cv::Mat& image)
{
    if (image.empty() || image.depth() != CV_8U || blurred.type() != image.type()
        || blurred.size() != image.size())
        return -1;
    // image + (image - blurred) = 2 image - blurred, saturated to 0..255.
    cv::addWeighted(image, 2.0, blurred, -1.0, 0.0, image);
    return 0;
}
