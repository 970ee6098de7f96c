// The configuration files: a main file naming the current slot and one 28-byte record per slot.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace ostrelin {

// A camera's settings as one slot file stores them, little-endian, no padding.
struct ConfigSlotRecord
{
    std::uint8_t slotByte1 = 0;
    std::uint8_t autoExposure = 0;
    std::uint8_t slotByte2 = 0;
    std::uint8_t regionOn = 0;
    std::uint8_t gammaMode = 0;
    std::uint8_t contrast = 0;
    std::uint8_t aeTarget = 0;
    std::uint8_t saturation = 0;
    std::uint8_t channelGainA = 0;
    std::uint8_t channelGainB = 0;
    std::uint8_t channelGainC = 0;
    std::uint8_t flipFlags = 0;
    std::uint16_t resolution = 0;
    std::uint16_t exposure = 0;
    std::uint16_t regionX = 0;
    std::uint16_t regionY = 0;
    std::uint16_t regionWidth = 0;
    std::uint16_t regionHeight = 0;
    std::uint16_t formatMask = 0;
    std::uint16_t analogGain = 0;

    static constexpr std::size_t kSize = 28;
    using Bytes = std::array<std::uint8_t, kSize>;

    Bytes Serialize() const;
    static ConfigSlotRecord Parse(const Bytes& bytes);
};

class ConfigSlotFiles
{
public:
    static constexpr int kFirstSlot = 0;
    static constexpr int kLastSlot = 25;

    // The prefix is the host's, verbatim, followed by the device's suffix; a relative prefix
    // is relative to the process's current folder.
    ConfigSlotFiles(const std::string& prefix, const std::string& suffix);

    static bool IsValidSlot(int slot) { return slot >= kFirstSlot && slot <= kLastSlot; }

    // Empty when the prefix (with the suffix) is empty: such a main file never exists.
    const std::filesystem::path& MainFile() const { return main_; }
    // The main file's name, then the letter a ... z of the slot, then ".txt".
    std::filesystem::path SlotFile(int slot) const;

    // The slot the main file holds; 0 when it is missing, unreadable or names no valid slot.
    // A file shorter than 4 bytes supplies only its low-order bytes.
    int ReadCurrentSlot() const;
    // Both return false when the file could not be written; nothing is then left behind.
    bool WriteCurrentSlot(int slot) const;
    bool WriteSlot(int slot, const ConfigSlotRecord& record) const;
    // The record's bytes the slot file holds (fewer for a short file), or nullopt when
    // there is no such file.
    std::optional<std::pair<ConfigSlotRecord::Bytes, std::size_t>> ReadSlot(int slot) const;

private:
    std::string name_; // prefix + suffix, as the host gave it
    std::filesystem::path main_;
};

} // namespace ostrelin
