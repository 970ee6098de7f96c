// The program-wide table of fluorescent dyes and contrast modes, and the dye names in the
// order of their display colours around the colour wheel.
//
// Threads: the table is built once (BuildDyeTable, or the first look-up) under a once-flag
// and never changes afterwards, so any thread may read it.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// A dye's excitation and emission maxima and the colour a channel stained with it is
// shown in (each 0..255).
struct ChannelColor
{
    std::int32_t excitation = 0; // nm
    std::int32_t emission = 0; // nm
    std::int32_t red = 0;
    std::int32_t green = 0;
    std::int32_t blue = 0;
    friend bool operator==(const ChannelColor&, const ChannelColor&) = default;
};

// Keyed by the dye's name, in byte order: digits before upper case before lower case.
using DyeTableMap = std::map<std::string, ChannelColor>;

// Fills the table and the name list; later calls do nothing.
void BuildDyeTable();
// The 329 dyes (built on first use).
const DyeTableMap& DyeTable();
// 148 names in colour order, red through yellow, green, cyan, blue and violet to magenta;
// one name stands twice (built on first use).
const std::vector<std::string>& DyeNameList();

// The display colour (red, green, blue) of a dye emitting at `nanometres`: the hue circle
// walked from violet to red and on into magenta, linear between the corners
//   300 red, 380 magenta, 440 blue, 490 cyan, 510 green, 580 yellow, 645 red, 800 magenta,
// each rising or falling component taken as 255 x its share, truncated. Outside 300..800
// the colour of the nearer end.
std::array<std::int32_t, 3> DisplayColourForEmission(int nanometres);
