// Picture notes fed arbitrary bytes: as the text of a note, which must read back whole,
// and as the note file found in the data folder, which must read without harm.
#include "ScratchFolder.h"
#include "picture/NoteRecord.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace {

namespace fs = std::filesystem;

// The data folder, ending in '/' as the note functions expect it.
const std::string& DataFolder()
{
    static const ScratchFolder scratch("note_fuzz");
    static const std::string folder = [] {
        fs::create_directory(scratch.path() / "PicRecord");
        return scratch.path().string() + "/";
    }();
    return folder;
}

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

constexpr std::string_view kPicture = "cells.tif";
constexpr std::time_t kCreated = 1368000000;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string& folder = DataFolder();
    if (data[0] % 2 == 0) {
        // A note as the user typed it.
        Require(picture::WriteNote(folder, kPicture, kCreated, rest));
        Require(picture::ReadNote(folder, kPicture, kCreated) == rest);
    } else {
        // A note file as found on disk; whatever it holds must survive a rewrite.
        const fs::path file
            = fs::path(folder) / "PicRecord" / picture::NoteFileName(kPicture, kCreated);
        {
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out.write(rest.data(), std::streamsize(rest.size()));
        }
        const std::string note = picture::ReadNote(folder, kPicture, kCreated);
        if (picture::WriteNote(folder, kPicture, kCreated, note))
            Require(picture::ReadNote(folder, kPicture, kCreated) == note);
    }
    (void)picture::UnescapeNote(rest);
    return 0;
}
