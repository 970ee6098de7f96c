// Builders of the 256-entry byte tables used for gamma and levels.
#pragma once

#include <cstdint>
#include <span>

namespace ostrelin {

// gamma in hundredths (100 is the identity): table[i] = (n-1) * (i/(n-1))^(100/gamma),
// truncated, computed in double precision.
void MakeGammaLut(int gamma, std::span<uint8_t> table);

// Linear levels ramp: 0 below low, (n-1)(i-low)/(high-low) up to high, n-1 from high on.
void MakeStretchLut(int low, int high, std::span<uint8_t> table);

} // namespace ostrelin
