// The five image utilities hosts call without a device: resize, channel means, bit
// shift, point intensity and the cell intensities of a rectangle.
#pragma once

#include "Ostrelin.h"

namespace ostrelin::utility {

int ResizeImage(HdImageHeader* source, HdImageHeader* destination, int width, int height);
int CalcAverage(HdImageHeader* image);
int ShiftOperation(HdImageHeader* image, int bits);
int GetPointIntensity(int x, int y, const HdImageHeader* image);
int GetImageIntensity(const HdImageHeader* image, int x, int y, int w, int h, float* average,
    float* m0, float* m1, float* m2, float* m3);

} // namespace ostrelin::utility
