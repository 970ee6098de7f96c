// Frame, decode and saving exports.
#include "Ostrelin.h"

#include "exports/ExportCall.h"

using namespace ostrelin;

int HdGetRawData(HdImageHeader* raw, int size, const char* name)
{
    // `raw` and `size` go to the device as given. The export layer does not check the buffer.
    return WithDevice(name, -1, [&](ICameraDevice& d) { return d.GetRawData(raw, size); });
}

int HdDecodeRaw2Image(HdImageHeader* raw, HdImageHeader* image, const char* name)
{
    return WithDevice(name, -1, [&](ICameraDevice& d) { return d.DecodeRaw2Image(raw, image); });
}

void HdSetImageFormat(int mask, const char* name)
{
    WithDevice(name, [&](ICameraDevice& d) { d.SetImageFormat(mask); });
}

int HdGetImageFormat(int* mask, const char* name)
{
    return WithDevice(name, -1, [&](ICameraDevice& d) { return d.GetImageFormat(mask); });
}

int HdSaveImage(const char* path, int reserved, const char* name)
{
    // The null check runs inside the lambda, so an unregistered name answers -1 before the path is
    // looked at. A null path on a registered device answers HD_BAD_ARGUMENT, because a std::string
    // cannot be built from null.
    return WithDevice(name, -1,
        [&](ICameraDevice& d) { return path ? d.SaveImage(path, reserved) : HD_BAD_ARGUMENT; });
}

int HdSaveFile(HdImageHeader* image, const char* path, int reserved, const char* name)
{
    return WithDevice(name, -1, [&](ICameraDevice& d) {
        // This follows the same order as HdSaveImage. `image` itself is not checked here.
        return path ? d.SaveFile(image, path, reserved) : HD_BAD_ARGUMENT;
    });
}
