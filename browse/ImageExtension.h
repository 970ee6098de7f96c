// Which files the program lists as pictures, videos and raw files, by the end of the file's
// name.
#pragma once

#include "platform/imagekit/ImageFormat.h"

#include <string_view>

// The part of a path after its last '/' (the whole text when it has none).
std::string_view FileNameOf(std::string_view path);

// The format id a file name's last letters stand for, compared without regard to case:
// "wbmp" 9, "bmp" 1, "gif" 2, "jpg"/"jpeg" 3, "png" 4, "mng"/"jng" 17, "ico" 5, "tif"/"tiff" 6,
// "tga" 7, "pcx" 8, "wmf"/"emf" 10, "j2k"/"jp2" 11, "j2c"/"jpc" 12, "pgx" 13, "ras" 15,
// "pnm"/"pgm"/"ppm" 14, "avi" 21, "raw" 22; 0 for anything else. No dot is needed ("gbmp"
// is a BMP), but only the file name counts, never its folders, and the letters must not
// be the whole name: a file called "avi" is no video.
ImageFormatId ClassifyImageExtension(std::string_view path);

// A video or camera raw file: listed with a placeholder, never opened as a picture.
bool IsVideoOrRawFile(std::string_view path);
