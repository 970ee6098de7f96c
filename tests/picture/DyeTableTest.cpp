// The dye table: its keys and order, the rows the program has always shown, the colour
// rule for the rest, and the colour-ordered name list the dye pickers walk.
#include "picture/DyeTable.h"
#include "picture/ImageManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>

namespace {

// FNV-1a over the names joined by newlines: the exact key list and name list, byte for
// byte, without repeating 477 names here.
std::uint64_t Fingerprint(const std::vector<std::string>& names)
{
    // The newline is mixed in before every name except the first, so {"ab","c"} and {"a","bc"}
    // hash differently.
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i)
            hash = (hash ^ '\n') * 0x100000001b3ull;
        for (unsigned char c : names[i])
            hash = (hash ^ c) * 0x100000001b3ull;
    }
    return hash;
}

// Collects the keys in the map's own iteration order, which the next test checks.
std::vector<std::string> Keys(const DyeTableMap& table)
{
    std::vector<std::string> keys;
    for (const auto& [name, value] : table)
        keys.push_back(name);
    return keys;
}

// The comparison is byte-wise: 'I' (0x49) sorts before 'i' (0x69), and '7' before 'A', which the
// three pairs below check.
TEST(DyeTableTest, HoldsTheKeysInByteOrder)
{
    const DyeTableMap& table = DyeTable();
    ASSERT_EQ(table.size(), 329u);
    EXPECT_EQ(table.begin()->first, "1 5 IAEDANS");
    EXPECT_EQ(table.rbegin()->first, "YOYO-3");
    // Upper case sorts before lower case, without folding.
    const auto keys = Keys(table);
    // A name that is absent gives keys.size(), past every real index.
    const auto at = [&](const char* name) { return std::ranges::find(keys, name) - keys.begin(); };
    EXPECT_LT(at("DIDS"), at("DiD(DiIC 18(5))"));
    EXPECT_LT(at("Cy7"), at("DAPI"));
    EXPECT_LT(at("7-ADD(7-amino-actinomycin D)"), at("ACMA"));
    EXPECT_EQ(Fingerprint(keys), 0x664fab9b82cf0e5aull);
}

struct GivenRow
{
    const char* name;
    ChannelColor value;
};

TEST(DyeTableTest, KeepsEveryEstablishedRowExactly)
{
    // The values read as excitation, emission, red, green, blue; the colour-rule test gives 482 nm
    // as {0, 214, 255}, matching the first row here.
    const GivenRow rows[] = {
        {"1 5 IAEDANS", {336, 482, 0, 214, 255}},
        {"YOYO-3", {612, 631, 255, 54, 0}},
        {"Brightfield", {550, 550, 255, 255, 255}},
        {"DIC", {550, 550, 255, 255, 255}},
        {"Phase", {550, 550, 255, 255, 255}},
        {"Actinomycin D", {442, 550, 0, 0, 0}},
        {"4-Dimethylaminophenylazophenyl", {419, 550, 192, 192, 192}},
        {"DAPI", {358, 461, 0, 107, 255}},
        {"FITC", {494, 518, 29, 255, 0}},
        {"GFP", {470, 508, 0, 255, 25}},
        {"Cy3", {550, 570, 218, 255, 0}},
        {"TRITC", {555, 590, 255, 39, 0}},
        {"Texas Red", {595, 615, 255, 117, 0}},
        {"Cy5", {649, 670, 255, 0, 41}},
        {"FM 4-64", {506, 750, 255, 0, 172}},
        {"Dapoxyl", {37, 572, 225, 255, 0}},
        {"FuraZin-1 Em375", {325, 375, 255, 0, 239}},
        {"DiR(DiIC 18(7))", {750, 779, 255, 0, 220}},
        {"MitoTracker Red CMXRos", {578, 599, 55, 180, 0}},
        {"7-ADD(7-amino-actinomycin D)", {546, 647, 255, 0, 3}},
        {"Fluoro-Jade", {425, 510, 0, 255, 0}},
        {"Calcofluor White", {350, 440, 0, 0, 255}},
        {"POPO-3", {534, 572, 255, 255, 0}},
        {"Dibromobimane", {394, 490, 0, 255, 255}},
    };
    const DyeTableMap& table = DyeTable();
    for (const GivenRow& row : rows) {
        SCOPED_TRACE(row.name);
        const auto it = table.find(row.name);
        ASSERT_NE(it, table.end());
        EXPECT_EQ(it->second, row.value);
    }
    // These three rows are checked by colour only, since their wavelengths are not pinned here.
    for (const char* grey : {"Hydroxystilbamidine", "QSY 35", "QSY 7"}) {
        const ChannelColor& c = table.at(grey);
        EXPECT_EQ((std::array {c.red, c.green, c.blue}), (std::array {192, 192, 192})) << grey;
    }
}

TEST(DyeTableTest, EveryRowHasItsWavelengthsInRangeAndOneColourRule)
{
    // Transmitted-light modes share one wavelength; every dye emits above its excitation.
    const std::set<std::string> contrastModes {"Brightfield", "DIC", "Phase"};
    // Rows whose colour is not the rule's (white, black, greys, and three of the
    // established dye colours).
    const std::set<std::string> ownColours {"Brightfield", "DIC", "Phase", "Actinomycin D",
        "4-Dimethylaminophenylazophenyl", "Hydroxystilbamidine", "QSY 35", "QSY 7",
        "MitoTracker Red CMXRos", "POPO-3", "TRITC"};
    // The seeds lie beyond every wavelength, so the first row replaces all four.
    int lowestExcitation = 1000, lowestEmission = 1000, highestExcitation = 0, highestEmission = 0;
    for (const auto& [name, c] : DyeTable()) {
        SCOPED_TRACE(name);
        if (contrastModes.contains(name))
            EXPECT_EQ(c.excitation, c.emission);
        else
            EXPECT_LT(c.excitation, c.emission);
        lowestExcitation = std::min(lowestExcitation, c.excitation);
        highestExcitation = std::max(highestExcitation, c.excitation);
        lowestEmission = std::min(lowestEmission, c.emission);
        highestEmission = std::max(highestEmission, c.emission);
        if (ownColours.contains(name))
            continue;
        // The rule takes only the emission wavelength; excitation plays no part in the colour.
        EXPECT_EQ((std::array {c.red, c.green, c.blue}), DisplayColourForEmission(c.emission));
        // A full hue: one component at 255, one at 0.
        EXPECT_TRUE(
            std::max({c.red, c.green, c.blue}) == 255 && std::min({c.red, c.green, c.blue}) == 0);
    }
    EXPECT_EQ(lowestExcitation, 37);
    EXPECT_EQ(highestExcitation, 750);
    EXPECT_EQ(lowestEmission, 375);
    EXPECT_EQ(highestEmission, 779);
}

// The last two cases fall outside the table's emission range of 375 to 779.
TEST(DyeTableTest, ColourRuleReproducesTheEstablishedDyeColours)
{
    struct Case
    {
        int nm;
        std::array<std::int32_t, 3> rgb;
    };
    // Emission maxima and colours of established rows, across every corner of the rule.
    const Case cases[] = {
        {375, {255, 0, 239}},
        {440, {0, 0, 255}},
        {461, {0, 107, 255}},
        {482, {0, 214, 255}},
        {490, {0, 255, 255}},
        {508, {0, 255, 25}},
        {510, {0, 255, 0}},
        {518, {29, 255, 0}},
        {570, {218, 255, 0}},
        {572, {225, 255, 0}},
        {615, {255, 117, 0}},
        {631, {255, 54, 0}},
        {647, {255, 0, 3}},
        {670, {255, 0, 41}},
        {750, {255, 0, 172}},
        {779, {255, 0, 220}},
        // Beyond the table's range the ends hold.
        {250, {255, 0, 0}},
        {900, {255, 0, 255}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DisplayColourForEmission(c.nm), c.rgb) << c.nm << " nm";
}

// "FM 4-64" sits at both 130 and 147, so the list may hold a name more than once. The fingerprint
// pins the whole order, including such repeats.
TEST(DyeTableTest, NameListIsInColourOrderWithThePickersPositions)
{
    const auto& names = DyeNameList();
    ASSERT_EQ(names.size(), 148u);
    EXPECT_EQ(Fingerprint(names), 0x3797f9289bada076ull);
    for (const auto& name : names)
        EXPECT_TRUE(DyeTable().contains(name)) << name;
    // The positions the fluorescence panels put their swatches' dyes at.
    const std::pair<const char*, std::size_t> positions[] = {{"7-ADD(7-amino-actinomycin D)", 0},
        {"POPO-3", 34}, {"Brightfield", 39}, {"Fluoro-Jade", 83}, {"Dibromobimane", 93},
        {"Calcofluor White", 114}, {"FuraZin-1 Em375", 124}, {"FM 4-64", 130}, {"FM 4-64", 147}};
    for (const auto& [name, index] : positions)
        EXPECT_EQ(names[index], name) << index;
}

// Both getters must replace what the caller passes in, not merge into it. The stray key goes,
// DAPI's empty value is overwritten, and "left over" is dropped.
TEST(DyeTableTest, ManagersCopyTheTableWhole)
{
    // The deleter hands each instance back to DeleteInstance when the test's scope ends.
    std::unique_ptr<CImageManager, void (*)(CImageManager*)> first(
        CImageManager::NewInstance(), CImageManager::DeleteInstance);
    std::unique_ptr<CImageManager, void (*)(CImageManager*)> second(
        CImageManager::NewInstance(), CImageManager::DeleteInstance);
    DyeTableMap copy {{"Not a dye", {1, 2, 3, 4, 5}}, {"DAPI", {}}};
    second->GetDyeTable(copy);
    EXPECT_EQ(copy, DyeTable());
    EXPECT_EQ(copy.size(), 329u);
    std::vector<std::string> names {"left over"};
    first->GetDyeNameList(names);
    EXPECT_EQ(names, DyeNameList());
    EXPECT_EQ(names.size(), 148u);
}

} // namespace
