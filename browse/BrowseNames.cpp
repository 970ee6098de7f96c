// Folder, copy and rename names.
#include "browse/BrowseNames.h"

#include "browse/ImageExtension.h"

namespace browse {

std::string FolderOf(std::string_view path)
{
    // The result keeps the trailing '/': "/img/a.jpg" gives "/img/", and "a.jpg" gives "".
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string FolderWithSeparator(std::string_view folder)
{
    // Repeated trailing slashes are dropped, but one character is always kept, so "/img//" gives
    // "/img/", "/" stays "/", and an empty folder becomes "/".
    while (folder.size() > 1 && folder.back() == '/')
        folder.remove_suffix(1);
    std::string out(folder);
    if (out.empty() || out.back() != '/')
        out += '/';
    return out;
}

NameParts SplitFileName(std::string_view fileName)
{
    // The last dot splits the name: "a.tar.gz" gives {"a.tar", ".gz"}, and ".bashrc" gives {"",
    // ".bashrc"}.
    const auto dot = fileName.rfind('.');
    if (dot == std::string_view::npos)
        return {std::string(fileName), {}};
    return {std::string(fileName.substr(0, dot)), std::string(fileName.substr(dot))};
}

std::optional<std::string> BakCopyPath(std::string_view path)
{
    const std::string_view name = FileNameOf(path);
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return std::nullopt;
    // Subtracting the name's length from the path's gives where the name starts as the path's
    // tail; adding dot gives the dot's index. For "/img/a.jpg" that is 10 - 5 + 1 = 6.
    const std::size_t at = path.size() - name.size() + dot;
    return std::string(path.substr(0, at)) + "_bak" + std::string(path.substr(at));
}

std::string TypedBaseName(std::string_view typed)
{
    const auto dot = typed.rfind('.');
    // The cut happens only when the dot and what follows are under 5 characters: "b.png" (4) loses
    // ".png", while "x.jpeg" (5) stays whole.
    if (dot != std::string_view::npos && typed.size() - dot < 5)
        typed = typed.substr(0, dot);
    return std::string(typed);
}

bool IsBareName(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos
        && name.find('\0') == std::string_view::npos;
}

RenamePlan PlanRename(std::string_view path, std::string_view fileName, std::string_view shownName,
    std::string_view typed)
{
    const NameParts parts = SplitFileName(fileName);
    const std::string base = TypedBaseName(typed);
    RenamePlan plan;
    // A base equal to the file's or to the shown name's base leaves kind NoteOnly with an empty
    // newPath. An untouched name whose bytes are not valid UTF-8 therefore never renames the file.
    if (base == parts.base || base == SplitFileName(shownName).base)
        return plan;
    const std::string newName = base + parts.extension;
    // The typed base and the full new name must both pass; "..", "" or "a/b" give Refused.
    if (!IsBareName(base) || !IsBareName(newName)) {
        plan.kind = RenamePlan::Kind::Refused;
        return plan;
    }
    plan.kind = RenamePlan::Kind::Rename;
    // The new name keeps the folder and the file's own extension: "/img/a.jpg" with "b.png" typed
    // gives "/img/b.jpg".
    plan.newPath = FolderOf(path) + newName;
    return plan;
}

} // namespace browse
