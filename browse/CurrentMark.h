// Which thumbnail the strip frames as the current picture and whether its caption names
// one: always the picture the view shows, or none (Qt-free).
#pragma once

#include "browse/ThumbnailListModel.h"

#include <string>

namespace browse {

// What the picture area shows in place of the picture engine's picture, if anything.
enum class ViewShows
{
    Picture, // the picture view: the engine's picture, or nothing
    ChannelPanes, // a fluorescence combination's panes stand over the picture view
    LivePicture, // the Capture tab: the live picture (the engine holds its blank canvas)
};

struct ShownState
{
    ViewShows view = ViewShows::Picture;
    std::string picture; // the engine's picture; empty when it holds none
    // A forced mark: on the Capture tab, the picture the user just chose to leave the live
    // picture for.
    bool forced = false;
};

struct CurrentMark
{
    int framedIndex = -1; // the list entry framed; -1: none
    bool named = false; // the caption names the picture as the current one; otherwise empty
    // Where the framed entry stands (found is false when none is framed).
    CurrentLocation location;
};

// The entry framed is the one whose whole path equals the picture's, when that picture is
// what the view shows; a picture the list does not hold is named without a frame. The
// channel panes show several pictures and the Capture tab the live one: there nothing is
// marked, but for a forced mark of a listed picture on the Capture tab.
CurrentMark MarkCurrent(const ThumbnailListModel& list, const ShownState& shown);

} // namespace browse
