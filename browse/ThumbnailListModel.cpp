// Edits and paging of the thumbnail list.
#include "browse/ThumbnailListModel.h"

#include <algorithm>

// Linear search from the front with exact string comparison, so of several equal entries the first
// one's index is returned.
int ThumbnailListModel::IndexOf(const std::string& path) const
{
    const auto found = std::find(files_.begin(), files_.end(), path);
    return found == files_.end() ? -1 : int(found - files_.begin());
}

void ThumbnailListModel::Clear()
{
    files_.clear();
    // The page start goes back to 0 with the entries, while the page length is left unchanged.
    pageStart_ = 0;
}

void ThumbnailListModel::Append(std::string path)
{
    files_.push_back(std::move(path));
}

int ThumbnailListModel::AddOrReplace(const std::string& path)
{
    // Replacing an equal entry with an equal path leaves the list's order and length as they were.
    // Only a new path changes them.
    const int found = IndexOf(path);
    if (found >= 0) {
        files_[std::size_t(found)] = path;
        return found;
    }
    // A new path takes index 0 and shifts every other entry up by one. With page start 0, the file
    // that was shown in slot 2 moves to slot 3.
    files_.insert(files_.begin(), path);
    return 0;
}

void ThumbnailListModel::Insert(int index, std::string path)
{
    // An index of -3 inserts at the front, and one past Count() appends.
    index = std::clamp(index, 0, Count());
    files_.insert(files_.begin() + index, std::move(path));
}

void ThumbnailListModel::Replace(int index, std::string path)
{
    if (index >= 0 && index < Count())
        files_[std::size_t(index)] = std::move(path);
}

void ThumbnailListModel::Erase(int index)
{
    if (index >= 0 && index < Count())
        files_.erase(files_.begin() + index);
}

int ThumbnailListModel::RemoveAll(const std::string& path)
{
    const auto before = files_.size();
    // This removes every equal entry anywhere in the list, not only the first one. The count is
    // the size difference.
    std::erase(files_, path);
    return int(before - files_.size());
}

int ThumbnailListModel::Rename(const std::string& oldPath, const std::string& newPath)
{
    int changed = 0;
    for (std::string& file : files_) {
        if (file == oldPath) {
            file = newPath;
            ++changed;
        }
    }
    return changed;
}

int ThumbnailListModel::ShownCount() const
{
    return std::min(pageLength_, Count());
}

int ThumbnailListModel::IndexOfSlot(int slot) const
{
    // Erase and RemoveAll leave pageStart_ unclamped. With 10 entries, start 8 and length 6, slot
    // 3 gives 11, and the check at the return turns it into -1.
    if (slot < 0 || slot >= ShownCount())
        return -1;
    const int index = pageStart_ + slot;
    return index < Count() ? index : -1;
}

void ThumbnailListModel::ClampPageStart()
{
    // With 10 entries and length 6 the start stays within 0..4. With 3 entries the bound is -3, so
    // max gives 0.
    pageStart_ = std::max(0, std::min(pageStart_, Count() - pageLength_));
}

void ThumbnailListModel::SetPageStart(int start)
{
    pageStart_ = std::max(0, std::min(start, Count() - pageLength_));
}

void ThumbnailListModel::PagePrev()
{
    pageStart_ = std::max(0, pageStart_ - pageLength_);
}

void ThumbnailListModel::PageNext()
{
    // With start 0, length 6 and 10 entries, the result is min(6, 4) = 4. That page shows entries
    // 4..9 and repeats entries 4 and 5.
    pageStart_ = std::max(0, std::min(pageStart_ + pageLength_, Count() - pageLength_));
}

CurrentLocation LocateCurrent(const ThumbnailListModel& list, const std::string& current)
{
    CurrentLocation location;
    const int length = list.PageLength();
    if (length <= 0 || current.empty())
        return location;
    const int index = list.IndexOf(current);
    if (index < 0)
        return location;
    location.found = true;
    // Pages are counted at multiples of the length. Index 9 with length 6 gives page 1, slot 3,
    // and slot 3 is hot only while PageStart() is exactly 6.
    location.page = index / length;
    location.slot = index % length;
    location.hotSlot = location.page * length == list.PageStart() ? location.slot : -1;
    return location;
}
