// The configuration files: a main file naming the current slot and one 28-byte record per slot.
#include "slots/ConfigSlotFile.h"

#include "imagefile/TemporaryFile.h"

#include <cstdio>
#include <fstream>
#include <span>
#include <system_error>

namespace ostrelin {

namespace {

void Put16(std::uint8_t* at, std::uint16_t value)
{
    at[0] = static_cast<std::uint8_t>(value & 0xFF);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

std::uint16_t Get16(const std::uint8_t* at)
{
    return static_cast<std::uint16_t>(at[0] | at[1] << 8);
}

// Written under a temporary name and renamed, so a crash never leaves half a record. A
// folder the prefix names that does not exist is the host's to make: the write is skipped.
bool WriteWhole(const std::filesystem::path& path, std::span<const std::uint8_t> bytes)
{
    if (path.empty())
        return false;
    TemporaryFile file(path.string());
    if (!file.Open())
        return false;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file.Stream()) != bytes.size()) {
        file.Discard();
        return false;
    }
    return file.Commit();
}

// Up to `out.size()` bytes of a regular file; nullopt when it cannot be opened.
std::optional<std::size_t> ReadUpTo(const std::filesystem::path& path, std::span<std::uint8_t> out)
{
    std::error_code error;
    if (path.empty() || !std::filesystem::is_regular_file(path, error))
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size()));
    return static_cast<std::size_t>(in.gcount());
}

} // namespace

ConfigSlotRecord::Bytes ConfigSlotRecord::Serialize() const
{
    Bytes b {};
    b[0] = slotByte1;
    b[1] = autoExposure;
    b[2] = slotByte2;
    b[3] = regionOn;
    b[4] = gammaMode;
    b[5] = contrast;
    b[6] = aeTarget;
    b[7] = saturation;
    b[8] = channelGainA;
    b[9] = channelGainB;
    b[10] = channelGainC;
    b[11] = flipFlags;
    Put16(&b[12], resolution);
    Put16(&b[14], exposure);
    Put16(&b[16], regionX);
    Put16(&b[18], regionY);
    Put16(&b[20], regionWidth);
    Put16(&b[22], regionHeight);
    Put16(&b[24], formatMask);
    Put16(&b[26], analogGain);
    return b;
}

ConfigSlotRecord ConfigSlotRecord::Parse(const Bytes& b)
{
    ConfigSlotRecord r;
    r.slotByte1 = b[0];
    r.autoExposure = b[1];
    r.slotByte2 = b[2];
    r.regionOn = b[3];
    r.gammaMode = b[4];
    r.contrast = b[5];
    r.aeTarget = b[6];
    r.saturation = b[7];
    r.channelGainA = b[8];
    r.channelGainB = b[9];
    r.channelGainC = b[10];
    r.flipFlags = b[11];
    r.resolution = Get16(&b[12]);
    r.exposure = Get16(&b[14]);
    r.regionX = Get16(&b[16]);
    r.regionY = Get16(&b[18]);
    r.regionWidth = Get16(&b[20]);
    r.regionHeight = Get16(&b[22]);
    r.formatMask = Get16(&b[24]);
    r.analogGain = Get16(&b[26]);
    return r;
}

// The name is the host's, verbatim: a relative one names a file in the process's current
// folder. An empty one names no main file at all, and the slot files are then "a.txt" and so
// on in the current folder.
ConfigSlotFiles::ConfigSlotFiles(const std::string& prefix, const std::string& suffix)
    : name_(prefix + suffix)
    , main_(name_)
{ }

std::filesystem::path ConfigSlotFiles::SlotFile(int slot) const
{
    std::string name = name_;
    name += static_cast<char>('a' + slot);
    name += ".txt";
    return name;
}

int ConfigSlotFiles::ReadCurrentSlot() const
{
    std::array<std::uint8_t, 4> bytes {};
    const auto count = ReadUpTo(main_, bytes);
    if (!count)
        return 0;
    const auto value
        = static_cast<std::int32_t>(std::uint32_t {bytes[0]} | std::uint32_t {bytes[1]} << 8
            | std::uint32_t {bytes[2]} << 16 | std::uint32_t {bytes[3]} << 24);
    // A slot outside a ... z would name the main file itself or another folder's file.
    return IsValidSlot(value) ? value : 0;
}

bool ConfigSlotFiles::WriteCurrentSlot(int slot) const
{
    const auto value = static_cast<std::uint32_t>(slot);
    const std::array<std::uint8_t, 4> bytes {static_cast<std::uint8_t>(value),
        static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value >> 16),
        static_cast<std::uint8_t>(value >> 24)};
    return WriteWhole(main_, bytes);
}

bool ConfigSlotFiles::WriteSlot(int slot, const ConfigSlotRecord& record) const
{
    if (!IsValidSlot(slot))
        return false;
    const auto bytes = record.Serialize();
    return WriteWhole(SlotFile(slot), bytes);
}

std::optional<std::pair<ConfigSlotRecord::Bytes, std::size_t>> ConfigSlotFiles::ReadSlot(
    int slot) const
{
    if (!IsValidSlot(slot))
        return std::nullopt;
    ConfigSlotRecord::Bytes bytes {};
    const auto count = ReadUpTo(SlotFile(slot), bytes);
    if (!count)
        return std::nullopt;
    return std::make_pair(bytes, *count);
}

} // namespace ostrelin
