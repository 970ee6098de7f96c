// The parameter records the image panels hand to the multi-picture operations: the
// fluorescence colouring and combining, and the HDR average.
#pragma once

#include "picture/DyeTable.h"

#include <string>
#include <vector>

// Built by the fluorescence combining panel for each colouring and combination.
struct FluoCombineParams
{
    int optimize = 0; // non-zero: stretch the picture's used levels onto 0..255 first
    std::string name;
    std::vector<std::string> files;
    std::vector<ChannelColor> colours; // entry 0 is the colour applied
};

// Built by the HDR panel: three exposures (low, high, suitable) and where the result goes.
struct ImageFileSet
{
    std::string output;
    std::vector<std::string> files;
    // The k-th name the result takes when the output and the ones before are taken by the
    // time it is written; null: "_1", "_2", ... before the extension.
    std::string (*numbered)(const std::string& output, int k) = nullptr;
};
