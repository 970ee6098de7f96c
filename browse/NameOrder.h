// The order in which files are listed for browsing: by name as people read names. Runs of
// digits compare as numbers ("Pic_9" before "Pic_10", "Pic_0727" before "Pic_0986") and
// letters without regard to case; a timed series is therefore listed in the order it was
// taken, whatever order the file system keeps its folder in.
//
// Names are compared as the file system's bytes (UTF-8 or not); only ASCII letters fold.
// Names that read the same in this order (case, leading zeros) still get a fixed place:
// the first such difference decides, upper case and fewer leading zeros first, so the order
// is total and the same on every listing.
#pragma once

#include <string_view>

namespace browse {

// Negative when `a` comes before `b`, zero only for equal names, positive otherwise.
int CompareNames(std::string_view a, std::string_view b);

inline bool NameLess(std::string_view a, std::string_view b)
{
    return CompareNames(a, b) < 0;
}

} // namespace browse
