// Feeds arbitrary bytes to the .ini reader as a settings file, then changes one key and
// one section: what was written reads back, and entries elsewhere read as before.
#include "ScratchFolder.h"
#include "platform/ini/ProfileFile.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace {

namespace fs = std::filesystem;

const fs::path& Folder()
{
    static const ScratchFolder folder("ini_fuzz");
    return folder.path();
}

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

constexpr std::string_view kMissing = "\x01missing";

std::string Get(std::string_view section, std::string_view key, const fs::path& file)
{
    return ini::GetPrivateProfileString(section, key, kMissing, file);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const fs::path file = Folder() / "settings.ini";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    // Readings of every kind, before anything changes.
    const std::string otherSection = Get("b", "k", file);
    const std::string otherKey = Get("a", "j", file);
    (void)Get("", "k", file);
    (void)Get(" A ", "K ", file);
    (void)ini::GetPrivateProfileInt("a", "n", -7, file);

    if (ini::WritePrivateProfileString("a", "k", "v 1", file)) {
        Require(Get("a", "k", file) == "v 1");
        Require(Get("A", "K", file) == "v 1");
        Require(Get("a", "j", file) == otherKey);
        Require(Get("b", "k", file) == otherSection);
    }
    if (ini::WritePrivateProfileString("a", "k", std::nullopt, file)) {
        Require(Get("a", "j", file) == otherKey);
        Require(Get("b", "k", file) == otherSection);
    }
    if (ini::WritePrivateProfileString("a", std::nullopt, std::nullopt, file))
        Require(Get("b", "k", file) == otherSection);

    // Names and values that would break the file's lines are refused, and change nothing.
    const std::string before = Get("b", "k", file);
    Require(!ini::WritePrivateProfileString("b", "k", "one\ntwo", file));
    Require(!ini::WritePrivateProfileString("b", "k=", "x", file));
    Require(Get("b", "k", file) == before);
    return 0;
}
