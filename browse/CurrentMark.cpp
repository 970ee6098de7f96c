// The strip's current-picture mark.
#include "browse/CurrentMark.h"

namespace browse {

CurrentMark MarkCurrent(const ThumbnailListModel& list, const ShownState& shown)
{
    CurrentMark mark;
    if (shown.picture.empty() || shown.view == ViewShows::ChannelPanes)
        return mark;
    const CurrentLocation location = LocateCurrent(list, shown.picture);
    if (shown.view == ViewShows::LivePicture) {
        // The blank canvas of the live picture is in no list; a listed picture is held
        // there only by a forced mark, just before the Image tab shows it.
        if (!shown.forced || !location.found)
            return mark;
    }
    mark.named = true;
    if (location.found) {
        mark.location = location;
        mark.framedIndex = list.IndexOf(shown.picture);
    }
    return mark;
}

} // namespace browse
