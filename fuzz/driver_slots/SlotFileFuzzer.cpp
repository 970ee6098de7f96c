// Fuzzes the camera's configuration files: a main file of any length naming the current slot,
// and that slot's file of any length and contents, read by the configuration load. The load
// never reads past what the files hold; the region it leaves lies inside the frame; and it
// normalises the settings once: saving what was loaded and loading that again changes nothing.
//
// Input: byte 0 picks the main file's length (0 to 4 bytes, or no file at all), the bytes
// after it fill the main file, and the rest (up to 64 bytes) is the slot file, left out when
// bit 7 of byte 0 is set.
#include "device/HdCamera.h"
#include "slots/ConfigSlotFile.h"

#include "driver/platform/LockClock.h"

#include "NoCaptureLink.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A folder in memory where there is one: every input writes and renames several files, and a
// busy disk would make that most of the run. Removed when the fuzzer exits.
class ScratchFolder
{
public:
    ScratchFolder()
    {
        for (const std::filesystem::path base :
            {std::filesystem::path("/dev/shm"), std::filesystem::temp_directory_path()}) {
            std::string pattern = (base / "ostrelin-slots-fuzz-XXXXXX").string();
            if (::mkdtemp(pattern.data())) {
                folder_ = pattern;
                return;
            }
        }
        std::abort();
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    std::string Prefix() const { return (folder_ / "cam").string(); }

private:
    std::filesystem::path folder_;
};

void Write(const std::filesystem::path& path, std::span<const std::uint8_t> bytes, bool present)
{
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    if (!present)
        return;
    std::ofstream out(path, std::ios::binary);
    out.write(
        reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> Read(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void CheckRegion(const ostrelin::CHdCamera& camera)
{
    int x = -1, y = -1, w = -1, h = -1;
    camera.GetRoi(&x, &y, &w, &h);
    const int width = camera.GetResWidth(camera.GetResolution());
    const int height = camera.GetResHeight(camera.GetResolution());
    if (width <= 0 || height <= 0 || x < 0 || y < 0 || w < 8 || h < 8 || x > width - w
        || y > height - h || x % 4 != 0 || w % 4 != 0 || y % 2 != 0 || h % 2 != 0)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The load's mandated waits take no time; no bridge is plugged, so no transfer is made.
    static ostrelin::platform::VirtualLockClock clock;
    // No capture: only the settings matter here.
    static device_test::NoCaptureLink link;
    if (size == 0)
        return 0;
    static const ScratchFolder folder;
    static const std::string prefix = folder.Prefix();
    const ostrelin::ConfigSlotFiles files(prefix, "");

    const int choice = data[0] & 0x7F;
    const bool slotPresent = (data[0] & 0x80) == 0;
    const bool mainPresent = choice % 6 != 5;
    const std::size_t mainLength = std::min<std::size_t>(choice % 6 % 5, size - 1);
    Write(files.MainFile(), std::span(data + 1, mainLength), mainPresent);
    const int slot = files.ReadCurrentSlot();
    if (!ostrelin::ConfigSlotFiles::IsValidSlot(slot))
        std::abort();
    const std::size_t rest = size - 1 - mainLength;
    Write(files.SlotFile(slot), std::span(data + 1 + mainLength, std::min<std::size_t>(rest, 64)),
        slotPresent);

    ostrelin::CHdCamera camera(link);
    if (camera.GetCurrentConfiguration(prefix) != slot)
        std::abort();
    camera.LoadConfiguration(slot, prefix);
    CheckRegion(camera);
    const int resolution = camera.GetResolution();
    if (resolution < 0 || resolution >= camera.GetResolutionCount())
        std::abort();

    camera.SaveConfiguration(slot, prefix);
    const std::vector<std::uint8_t> saved = Read(files.SlotFile(slot));
    if (saved.size() != ostrelin::ConfigSlotRecord::kSize)
        std::abort();
    ostrelin::CHdCamera again(link);
    again.LoadConfiguration(slot, prefix);
    CheckRegion(again);
    again.SaveConfiguration(slot, prefix);
    if (Read(files.SlotFile(slot)) != saved)
        std::abort();
    return 0;
}
