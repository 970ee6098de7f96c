// Note files: names, escaping of multi-line notes, and the creation time they key on.
#include "picture/NoteRecord.h"

#include "platform/ini/ProfileFile.h"

#include <filesystem>
#include <system_error>

#include <climits>
#include <cstdint>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>

namespace picture {
namespace {

constexpr std::string_view kFolder = "PicRecord";
constexpr std::string_view kKey = "Note";

// The last part of a picture's name: a name that brings folders along (a path, "..")
// must not lead its note out of PicRecord. Empty when no usable name is left.
std::string NoteKey(std::string_view fileName)
{
    const std::filesystem::path name = std::filesystem::path(fileName).filename();
    if (name.empty() || name == "." || name == "..")
        return {};
    return name.string();
}

std::filesystem::path NotePath(
    const std::string& dataFolder, std::string_view key, std::time_t created)
{
    return std::filesystem::path(dataFolder) / kFolder / NoteFileName(key, created);
}

} // namespace

std::string NoteTimeStamp(std::time_t time)
{
    std::tm local {};
    localtime_r(&time, &local);
    char text[32] = {};
    std::strftime(text, sizeof text, "%Y%m%d%H%M%S", &local);
    return text;
}

std::string NoteFileName(std::string_view fileName, std::time_t created)
{
    const std::string suffix = NoteTimeStamp(created) + ".ini";
    if (fileName.size() + suffix.size() <= NAME_MAX)
        return std::string(fileName) + suffix;
    // The plain name would be longer than a file name may be. The name is cut and a hash of
    // the whole name keeps apart names that share the cut part; the section inside the file
    // still carries the whole name. Names that fit keep the plain form, so every note file
    // written before stays where readers look for it.
    std::uint64_t hash = 14695981039346656037ull; // FNV-1a: the same on every build
    for (const char c : fileName)
        hash = (hash ^ std::uint8_t(c)) * 1099511628211ull;
    char hex[17] = {};
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    const std::string tail = std::string("~") + hex + suffix;
    std::size_t kept = NAME_MAX - tail.size();
    // Never in the middle of a UTF-8 character.
    while (kept > 0 && (std::uint8_t(fileName[kept]) & 0xC0) == 0x80)
        --kept;
    return std::string(fileName.substr(0, kept)) + tail;
}

std::string EscapeNote(std::string_view note)
{
    std::string out;
    out.reserve(note.size() + 2);
    for (char c : note) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    // The reader drops surrounding blanks and one pair of quotes; quotes keep both.
    const bool blankEdge = !out.empty()
        && (out.front() == ' ' || out.front() == '\t' || out.back() == ' ' || out.back() == '\t');
    const bool quoted = out.size() >= 2 && (out.front() == '"' || out.front() == '\'')
        && out.back() == out.front();
    if (blankEdge || quoted)
        out = "\"" + out + "\"";
    return out;
}

std::string UnescapeNote(std::string_view stored)
{
    std::string out;
    out.reserve(stored.size());
    for (std::size_t i = 0; i < stored.size(); ++i) {
        const char c = stored[i];
        if (c != '\\' || i + 1 == stored.size()) {
            out += c;
            continue;
        }
        const char next = stored[i + 1];
        if (next == 'n')
            out += '\n';
        else if (next == 'r')
            out += '\r';
        else if (next == '\\')
            out += '\\';
        else {
            // Not one of ours (a note written before escaping existed): kept as it is.
            out += c;
            continue;
        }
        ++i;
    }
    return out;
}

bool FileCreationTime(const std::string& path, std::time_t& created)
{
    struct statx info
    { };
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME | STATX_MTIME, &info) == 0) {
        if (info.stx_mask & STATX_BTIME) {
            created = std::time_t(info.stx_btime.tv_sec);
            return true;
        }
        if (info.stx_mask & STATX_MTIME) {
            created = std::time_t(info.stx_mtime.tv_sec);
            return true;
        }
    }
    struct stat plain
    { };
    if (::stat(path.c_str(), &plain) != 0)
        return false;
    created = plain.st_mtime;
    return true;
}

bool WriteNote(const std::string& dataFolder, std::string_view fileName, std::time_t created,
    std::string_view note)
{
    const std::string key = NoteKey(fileName);
    if (key.empty())
        return false;
    std::error_code ec;
    std::filesystem::create_directory(std::filesystem::path(dataFolder) / kFolder, ec);
    return ini::WritePrivateProfileString(
        key, kKey, EscapeNote(note), NotePath(dataFolder, key, created));
}

std::string ReadNote(const std::string& dataFolder, std::string_view fileName, std::time_t created)
{
    const std::string key = NoteKey(fileName);
    if (key.empty())
        return {};
    return UnescapeNote(
        ini::GetPrivateProfileString(key, kKey, "", NotePath(dataFolder, key, created)));
}

bool DeleteNote(const std::string& dataFolder, std::string_view fileName, std::time_t created)
{
    const std::string key = NoteKey(fileName);
    if (key.empty())
        return false;
    std::error_code ec;
    return std::filesystem::remove(NotePath(dataFolder, key, created), ec);
}

} // namespace picture
