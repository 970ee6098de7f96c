// The thumbnail list's data without its window: the paths of the browsed files and the
// page of them that is shown, with every edit and paging rule of the list.
//
// Paths compare exactly everywhere: on Linux "A.jpg" and "a.jpg" are two files, and a path
// changed in case would no longer open. Plain value type; the list control keeps it on the
// UI thread.
#pragma once

#include <string>
#include <vector>

class ThumbnailListModel
{
public:
    // One thumbnail per 140 pixels of the list's width.
    static constexpr int kSlotPitch = 140;
    static constexpr int kInitialPageLength = 6;

    static int PageLengthForWidth(int width) { return width > 0 ? width / kSlotPitch : 0; }

    const std::vector<std::string>& Files() const { return files_; }
    int Count() const { return int(files_.size()); }
    const std::string& File(int index) const { return files_.at(std::size_t(index)); }
    // The first entry equal to `path`, or -1.
    int IndexOf(const std::string& path) const;

    // ---- edits ----
    void Clear();
    void Append(std::string path);
    // An entry equal to `path` (searched from the first) is replaced in place; otherwise
    // the path goes to the front. Returns the entry's index.
    int AddOrReplace(const std::string& path);
    // Inserts before `index` (clamped to 0..Count()).
    void Insert(int index, std::string path);
    void Replace(int index, std::string path);
    void Erase(int index);
    // Every entry equal to `path`, adjacent duplicates included; returns how many went.
    int RemoveAll(const std::string& path);
    // Every entry equal to `oldPath` becomes `newPath`; returns how many changed.
    int Rename(const std::string& oldPath, const std::string& newPath);

    // ---- the shown page ----
    int PageStart() const { return pageStart_; }
    int PageLength() const { return pageLength_; }
    void SetPageLength(int length) { pageLength_ = length > 0 ? length : 0; }
    // min(page length, entries).
    int ShownCount() const;
    // The entry shown in slot n of the page, or -1 past the shown ones.
    int IndexOfSlot(int slot) const;
    // Keeps the page start within 0..max(0, entries - page length).
    void ClampPageStart();
    void SetPageStart(int start);
    void PagePrev();
    // The last page is always full: it may overlap the page before it.
    void PageNext();
    bool CanPagePrev() const { return pageStart_ != 0; }
    bool CanPageNext() const { return pageStart_ < Count() - pageLength_; }

private:
    std::vector<std::string> files_;
    int pageStart_ = 0;
    int pageLength_ = kInitialPageLength;
};

// Where the current picture sits in the list, as the strip marks it.
struct CurrentLocation
{
    bool found = false;
    int page = 0; // index / page length
    int slot = 0; // index % page length
    int hotSlot = -1; // the slot to mark as hot when that page is the one shown, else -1
};

// The first entry equal to `current`; nothing is found with a page length of 0.
CurrentLocation LocateCurrent(const ThumbnailListModel& list, const std::string& current);
