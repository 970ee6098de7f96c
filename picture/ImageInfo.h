// The file information of the current picture, copied out to the panels that show it.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

struct ImageInfo
{
    std::string path; // full path as opened
    std::string fileName; // the part after the last '/'
    std::string timeText; // creation time, "%Y/%m/%d/ %H:%M:%S"
    std::string note;
    std::string sizeText; // "%0.1f MB", "%0.1f KB" or "%d Byte"
    int bitsPerPixel = 8; // for TIFF files the depth the file records
    int width = 0;
    int height = 0;
    std::uint32_t fileSize = 0;
    std::time_t creationTime = 0; // birth time where the file system keeps one
};

// The size text of a file of `bytes` bytes.
std::string FormatFileSize(std::uint32_t bytes);
