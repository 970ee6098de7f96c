// The measurement layers and their rules.
#include "platform/measure/LayerSet.h"

#include <cmath>

namespace measure {

namespace {

// Size counts bytes of the string, not characters.
bool IsValidLayerName(const std::string& name)
{
    return !name.empty() && name.size() <= kMaxLayerName;
}

} // namespace

// A NaN or infinite coordinate fails isfinite, so such points never reach a layer, whether added,
// replaced or loaded.
bool IsStorableUnit(const Unit& unit)
{
    if (!IsValidPointCount(unit.kind, unit.points.size()) || unit.points.size() > kMaxUnitPoints)
        return false;
    for (const PointF& p : unit.points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || std::abs(p.x) > kMaxCoordinate
            || std::abs(p.y) > kMaxCoordinate)
            return false;
    if (unit.kind == UnitKind::Annotation)
        return !unit.text.empty() && unit.text.size() <= kMaxAnnotationText;
    // Kinds other than annotations must carry no text at all.
    return unit.text.empty();
}

LayerSet::LayerSet()
{
    // The set starts with only the visible Background layer and current_ at 0. This holds the
    // rules that layer 0 exists and the current layer is visible.
    layers_.push_back(Layer {std::string(kBackgroundName), true, {}});
}

std::vector<std::string> LayerSet::Names() const
{
    std::vector<std::string> names;
    names.reserve(layers_.size());
    for (const Layer& layer : layers_)
        names.push_back(layer.name);
    return names;
}

bool LayerSet::NewLayer(const std::string& name)
{
    // Duplicate names are not refused; only emptiness, length and the layer count are checked.
    if (!IsValidLayerName(name) || Count() >= kMaxLayers)
        return false;
    layers_.push_back(Layer {name, true, {}});
    current_ = Count() - 1;
    return true;
}

bool LayerSet::DeleteLayer(int index)
{
    // Index 0 is refused, so the Background and a non-empty layers_ always remain. With layers
    // 0,1,2 and current 2: deleting 1 gives current 1, the same layer; deleting 2 also gives 1,
    // the layer below.
    if (index <= 0 || index >= Count())
        return false;
    layers_.erase(layers_.begin() + index);
    if (current_ >= index)
        --current_;
    // The layer that becomes current may have been hidden; showing it keeps the rule that the
    // current layer is visible.
    layers_[static_cast<std::size_t>(current_)].visible = true;
    return true;
}

bool LayerSet::RenameLayer(int index, const std::string& name)
{
    // Index 0 is refused, so the Background keeps its name; FromParts depends on that name at the
    // front.
    if (index <= 0 || index >= Count() || !IsValidLayerName(name))
        return false;
    layers_[static_cast<std::size_t>(index)].name = name;
    return true;
}

bool LayerSet::SetCurrent(int index)
{
    if (!IsValidIndex(index))
        return false;
    current_ = index;
    layers_[static_cast<std::size_t>(index)].visible = true;
    return true;
}

bool LayerSet::SetVisible(int index, bool visible)
{
    // Hiding the current layer is refused. Showing it, or changing any other layer, is allowed.
    if (!IsValidIndex(index) || (index == current_ && !visible))
        return false;
    layers_[static_cast<std::size_t>(index)].visible = visible;
    return true;
}

std::size_t LayerSet::TotalUnits() const
{
    std::size_t total = 0;
    for (const Layer& layer : layers_)
        total += layer.units.size();
    return total;
}

bool LayerSet::AddUnit(Unit unit)
{
    // TotalUnits walks every layer, so each add costs time in proportion to the number of layers.
    // The bound applies to all layers together.
    if (!IsStorableUnit(unit) || TotalUnits() >= kMaxUnits)
        return false;
    layers_[static_cast<std::size_t>(current_)].units.push_back(std::move(unit));
    return true;
}

const Unit* LayerSet::Find(UnitRef ref) const
{
    // The returned pointer points into the layer's vector, so it is only good until that vector is
    // next changed.
    if (!IsValidIndex(ref.layer))
        return nullptr;
    const auto& units = layers_[static_cast<std::size_t>(ref.layer)].units;
    if (ref.index < 0 || ref.index >= static_cast<int>(units.size()))
        return nullptr;
    return &units[static_cast<std::size_t>(ref.index)];
}

bool LayerSet::Replace(UnitRef ref, Unit unit)
{
    // Find does the bounds check on the ref, so the indexing below stays in range.
    if (!Find(ref) || !IsStorableUnit(unit))
        return false;
    layers_[static_cast<std::size_t>(ref.layer)].units[static_cast<std::size_t>(ref.index)]
        = std::move(unit);
    return true;
}

bool LayerSet::Remove(UnitRef ref)
{
    if (!Find(ref))
        return false;
    auto& units = layers_[static_cast<std::size_t>(ref.layer)].units;
    // Later units in the same layer move down by one, so a UnitRef held to any of them now names
    // the next unit.
    units.erase(units.begin() + ref.index);
    return true;
}

void LayerSet::DeleteAllUnits()
{
    for (Layer& layer : layers_)
        layer.units.clear();
}

std::optional<LayerSet> LayerSet::FromParts(std::vector<Layer> layers, int current)
{
    // The checks are on the layers as a whole: one to kMaxLayers layers, Background first, and a
    // current index that is in range and names a visible layer. The loop below then checks each
    // name and unit.
    if (layers.empty() || static_cast<int>(layers.size()) > kMaxLayers
        || layers.front().name != kBackgroundName || current < 0
        || current >= static_cast<int>(layers.size())
        || !layers[static_cast<std::size_t>(current)].visible)
        return std::nullopt;
    std::size_t total = 0;
    for (std::size_t i = 0; i < layers.size(); ++i) {
        if (!IsValidLayerName(layers[i].name))
            return std::nullopt;
        for (const Unit& unit : layers[i].units)
            if (!IsStorableUnit(unit))
                return std::nullopt;
        total += layers[i].units.size();
    }
    if (total > kMaxUnits)
        return std::nullopt;
    // Starts from a default set, whose Background is then replaced wholesale by the checked
    // layers.
    LayerSet set;
    set.layers_ = std::move(layers);
    set.current_ = current;
    return set;
}

} // namespace measure
