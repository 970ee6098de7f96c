// The measurement layers: "Background" at index 0 that always exists, one current
// layer that receives new units, visibility per layer (Qt-free).
#pragma once

#include "platform/measure/MeasureUnit.h"

#include <optional>
#include <string>
#include <vector>

namespace measure {

struct Layer
{
    std::string name;
    bool visible = true;
    std::vector<Unit> units;
    friend bool operator==(const Layer&, const Layer&) = default;
};

struct UnitRef
{
    int layer = 0;
    int index = 0;
    friend bool operator==(const UnitRef&, const UnitRef&) = default;
};

inline constexpr std::string_view kBackgroundName = "Background";
inline constexpr int kMaxLayers = 64;
inline constexpr std::size_t kMaxLayerName = 49;
inline constexpr std::size_t kMaxUnits = 100000; // over all layers
inline constexpr std::size_t kMaxUnitPoints = 10000;
inline constexpr std::size_t kMaxAnnotationText = 1024;
inline constexpr double kMaxCoordinate = 1e7; // picture pixels, either sign

// A unit that may be stored: a valid number of finite points within range, and text
// only on annotations, within its bound.
bool IsStorableUnit(const Unit& unit);

class LayerSet
{
public:
    LayerSet();

    int Count() const { return static_cast<int>(layers_.size()); }
    int CurrentIndex() const { return current_; }
    const Layer& At(int index) const { return layers_[static_cast<std::size_t>(index)]; }
    const std::vector<Layer>& Layers() const { return layers_; }
    bool IsValidIndex(int index) const { return index >= 0 && index < Count(); }
    std::vector<std::string> Names() const;

    // Appends a layer and makes it current. False for an empty or over-long name or
    // when the set is full.
    bool NewLayer(const std::string& name);
    // The Background cannot go; the current index follows the layer that was current,
    // or falls to the one below when the current layer itself is deleted.
    bool DeleteLayer(int index);
    // The Background keeps its name; an empty or over-long name is refused.
    bool RenameLayer(int index, const std::string& name);
    // The current layer is also shown, so that what is drawn next can be seen.
    bool SetCurrent(int index);
    // The current layer cannot be hidden.
    bool SetVisible(int index, bool visible);

    std::size_t TotalUnits() const;
    // Into the current layer; false when the unit is not storable or the set is full.
    bool AddUnit(Unit unit);
    const Unit* Find(UnitRef ref) const;
    // Replaces a unit in place (editing); false when the ref or the unit is invalid.
    bool Replace(UnitRef ref, Unit unit);
    bool Remove(UnitRef ref);
    void DeleteAllUnits();

    // Builds a set from loaded parts; none when they break a rule above.
    static std::optional<LayerSet> FromParts(std::vector<Layer> layers, int current);

    friend bool operator==(const LayerSet&, const LayerSet&) = default;

private:
    std::vector<Layer> layers_;
    int current_ = 0;
};

} // namespace measure
