// An encoder catalogue given by (code, description) pairs, for the list's rules and the
// recording settings; an entry without a code is one that cannot be opened.
#pragma once

#include "platform/video/AviProbe.h"
#include "platform/video/VideoEncoderCatalogue.h"

#include <optional>
#include <string>
#include <vector>

inline std::int32_t FourccOf(const char* text)
{
    return std::int32_t(video::MakeFourCc(text[0], text[1], text[2], text[3]));
}

class FakeEncoderCatalogue : public video::VideoEncoderCatalogue
{
public:
    struct Entry
    {
        const char* code;
        std::string description;
    };
    explicit FakeEncoderCatalogue(std::vector<Entry> entries)
        : entries(std::move(entries))
    { }
    int Count() const override { return int(entries.size()); }
    std::optional<video::VideoEncoderInfo> Open(int index) const override
    {
        const Entry& entry = entries.at(std::size_t(index));
        if (entry.code == nullptr)
            return std::nullopt;
        return video::VideoEncoderInfo {FourccOf(entry.code), entry.description};
    }

    std::vector<Entry> entries; // a test may change them while a dialog is open
};
