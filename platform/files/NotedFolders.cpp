// A record of folders: one absolute path a line.
#include "platform/files/NotedFolders.h"

#include "platform/files/AtomicFile.h"
#include "platform/files/OwnFolder.h"
#include "platform/files/RegularFile.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>

namespace files {
namespace {

// kMaxFolders paths of PATH_MAX bytes, with room to spare.
constexpr std::size_t kMaxFileBytes = 256 * 1024;

} // namespace

NotedFolders::NotedFolders(std::filesystem::path file)
    : file_(std::move(file))
{ }

bool NotedFolders::InOwnFolder() const
{
    // The record is judged by the folder it lies in, not by the file itself; an empty path has no
    // parent to look at, so it is refused before IsOwnFolder is asked.
    return !file_.empty() && IsOwnFolder(file_.parent_path());
}

std::vector<std::filesystem::path> NotedFolders::Folders() const
{
    std::vector<std::filesystem::path> folders;
    if (!InOwnFolder())
        return folders;
    // A file over kMaxFileBytes, or one that is not a regular file, gives no bytes at all, so the
    // list comes back empty rather than cut short.
    const auto bytes = ReadSmallFile(file_, kMaxFileBytes);
    if (!bytes)
        return folders;
    const std::string_view text = *bytes;
    // Lines are taken up to kMaxFolders. A last line with no line break is still read: for
    // "/a\n/b", the second find gives npos, end becomes 2 + 3 = 5, and start moves past the text,
    // ending the loop.
    for (std::size_t start = 0; start < text.size() && folders.size() < kMaxFolders;) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::filesystem::path folder(std::string(text.substr(start, end - start)));
        start = end + 1;
        // Empty and relative lines fail is_absolute, and of repeated paths only the first, the
        // newest, is kept.
        if (folder.is_absolute() && folder.string().find('\0') == std::string::npos
            && std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.push_back(folder);
    }
    return folders;
}

bool NotedFolders::Write(const std::vector<std::filesystem::path>& folders) const
{
    std::string text;
    for (const std::filesystem::path& folder : folders)
        text += folder.string() + '\n';
    std::error_code error;
    // The folder is made before the ownership check, so a record whose folder did not exist yet
    // can still be written; a failure here shows as InOwnFolder being false.
    std::filesystem::create_directories(file_.parent_path(), error);
    return InOwnFolder() && WriteFileAtomically(file_, text);
}

bool NotedFolders::Add(const std::filesystem::path& folder)
{
    if (file_.empty())
        return true;
    std::error_code error;
    // Normalising may leave a trailing separator: "/a/./b/" becomes "/a/b/", which has no
    // filename, so "/a/b" is noted; the root "/" has none either and is kept as it is.
    const std::filesystem::path absolute
        = std::filesystem::absolute(folder, error).lexically_normal();
    const std::string name = absolute.string();
    if (error || name.find_first_of(std::string_view("\n\r\0", 3)) != std::string::npos)
        return false;
    // A trailing separator would make one folder two entries.
    const std::filesystem::path noted = absolute.has_filename() || absolute == absolute.root_path()
        ? absolute
        : absolute.parent_path();
    std::vector<std::filesystem::path> folders = Folders();
    if (!folders.empty() && folders.front() == noted)
        return true; // the common case: the same folder again, nothing to write
    // A folder already noted further down is moved to the front instead of being listed twice, and
    // past kMaxFolders the last, oldest, entries are dropped.
    std::erase(folders, noted);
    folders.insert(folders.begin(), noted);
    if (folders.size() > kMaxFolders)
        folders.resize(kMaxFolders);
    return Write(folders);
}

bool NotedFolders::Keep(const std::function<bool(const std::filesystem::path&)>& keep)
{
    if (file_.empty())
        return true;
    // Unlike an empty path, a record in a folder that is not the user's own is a failure here.
    if (!InOwnFolder())
        return false;
    std::vector<std::filesystem::path> folders = Folders();
    const std::size_t before = folders.size();
    std::erase_if(folders, [&](const std::filesystem::path& folder) { return !keep(folder); });
    std::error_code error;
    // Nothing was forgotten and the file is there, so it is not written again.
    if (folders.size() == before && std::filesystem::exists(file_, error))
        return true;
    if (folders.empty()) {
        // An empty list removes the file rather than leaving an empty one; a file that is already
        // missing is no error.
        std::filesystem::remove(file_, error);
        return !error;
    }
    return Write(folders);
}

std::vector<std::filesystem::path> RemoveStaleTemporaries(NotedFolders& noted)
{
    std::vector<std::filesystem::path> removed;
    noted.Keep([&removed](const std::filesystem::path& folder) {
        std::error_code error;
        // A folder that is gone, or cannot be looked at, is forgotten without being searched.
        if (!std::filesystem::is_directory(folder, error))
            return false;
        // A temporary file too young to be taken for stale may be a killed writer's all the
        // same: a start soon after the crash leaves it, and a later start must still look.
        bool left = false;
        // Whatever the per-folder call removed is added to the result; `left`, set by that call,
        // keeps the folder noted.
        std::ranges::move(RemoveStaleTemporaries(folder, &left), std::back_inserter(removed));
        return left;
    });
    return removed;
}

} // namespace files
