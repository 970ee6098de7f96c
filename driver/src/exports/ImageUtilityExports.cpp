// The image utilities hosts call without a device.
#include "Ostrelin.h"

#include "image/ImageUtilities.h"

// These utilities take no name, look up no device and take no lock. Each one passes its arguments
// and result through unchanged, so any check on the headers happens inside the utility.
int HdResizeImage(HdImageHeader* source, HdImageHeader* destination, int width, int height)
{
    return ostrelin::utility::ResizeImage(source, destination, width, height);
}

int HdCalcAverage(HdImageHeader* image)
{
    return ostrelin::utility::CalcAverage(image);
}

int HdShiftOperation(HdImageHeader* image, int bits)
{
    return ostrelin::utility::ShiftOperation(image, bits);
}

int HdGetPointIntensity(int x, int y, HdImageHeader* image)
{
    // The coordinates come before the image here, unlike the other utilities, and this order
    // matches the utility's own signature.
    return ostrelin::utility::GetPointIntensity(x, y, image);
}

int HdGetImageIntensity(HdImageHeader* image, int x, int y, int w, int h, float* average, float* m0,
    float* m1, float* m2, float* m3)
{
    return ostrelin::utility::GetImageIntensity(image, x, y, w, h, average, m0, m1, m2, m3);
}
