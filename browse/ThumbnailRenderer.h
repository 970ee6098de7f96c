// Draws one thumbnail cell: a picture scaled into the cell, the film strip of a video, a
// placeholder for a camera raw file or a file that cannot be read.
//
// Pictures are decoded through the picture object's cell load (JPEGs decode directly at
// a reduced size) and never at the UI thread's expense: the renderer is called by the
// thumbnail loader's workers. It touches no widget and no shared state beyond the
// placeholders, which it only reads, so any number of threads may render at once.
#pragma once

#include "platform/imagekit/CxImage.h"

#include <QImage>

#include <string>

struct ThumbnailPlaceholders
{
    CxImage raw; // every camera raw file
    CxImage missing; // a file that cannot be decoded
    CxImage videoMissing; // a video whose header cannot be read
    // The skin's placeholder files and the "file does not exist" notice (resource 378);
    // a missing one stays empty and leaves its cells grey.
    static ThumbnailPlaceholders LoadFromSkin();
};

// The cell of `path`, cellWidth x cellHeight, in Format_RGB32. A file whose name names no
// picture, video or raw file gets an empty framed cell; a pipe or device that only carries
// a picture's name is never waited on, and shows as a file that cannot be read.
QImage RenderThumbnail(const std::string& path, int cellWidth, int cellHeight,
    const ThumbnailPlaceholders& placeholders);

// The cell of a video whose header was read: the film strip on white.
QImage RenderFilmStripCell(int cellWidth, int cellHeight);
