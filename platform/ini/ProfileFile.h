// Reading and writing .ini settings files by the profile-string rules: sections and keys
// matched without regard to case, values trimmed and unquoted, defaults for what is
// missing, and every other line of the file kept as it was.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ini {

// Files larger than this are treated as unreadable (a settings file never comes close).
inline constexpr std::uintmax_t kMaxFileBytes = 16u * 1024 * 1024;

// The value of `key` in `section`, or `defaultValue` when the file, the section or the key
// is missing. Surrounding blanks are dropped and so is one pair of matching quotes.
std::string GetPrivateProfileString(std::string_view section, std::string_view key,
    std::string_view defaultValue, const std::filesystem::path& file);

// The leading signed decimal number of the value (0 when it has none), or `defaultValue`
// when the key is missing.
int GetPrivateProfileInt(std::string_view section, std::string_view key, int defaultValue,
    const std::filesystem::path& file);

// Sets `key` in `section` to `value`, adding the section or key when missing and creating
// the file (not its folder). No value deletes the key; no key deletes the whole section.
// The file is replaced through a temporary file. False when the file cannot be read or
// written, or when a name or value holds a line break (it would break the file's lines),
// a key is empty or holds '='.
bool WritePrivateProfileString(std::string_view section, std::optional<std::string_view> key,
    std::optional<std::string_view> value, const std::filesystem::path& file);

} // namespace ini
