// One wire-level call to the simulated bridge, as its transaction log keeps it.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace ostrelin::platform {

enum class BridgeRoute
{
    Hid,
    ExtensionUnit,
    KsRouteA,
    KsRouteB
};

enum class TransferKind
{
    SetFeature,
    GetFeature,
    SetControl,
    GetControl,
    PropertySet,
    PropertyGet
};

struct BridgeTransaction
{
    BridgeRoute route = BridgeRoute::Hid;
    TransferKind kind = TransferKind::SetFeature;
    // Report id, control selector or property id.
    std::uint32_t id = 0;
    // The buffer as handed over: the whole report with its id byte, the control bytes,
    // or the whole property buffer with its header.
    std::vector<std::uint8_t> sent;
    // For the get calls: the buffer as returned.
    std::vector<std::uint8_t> received;
    bool succeeded = false;
};

// Which calls an injected failure hits: every unset field matches anything. The first
// `skip` matching calls pass, the next `times` fail without reaching the chip.
struct TransferFault
{
    std::optional<BridgeRoute> route;
    std::optional<TransferKind> kind;
    std::optional<std::uint32_t> id;
    unsigned skip = 0;
    unsigned times = 1;
};

} // namespace ostrelin::platform
