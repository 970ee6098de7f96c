// The driver's own status codes in the style of COM results: negative means failure.
#pragma once

#include <cstdint>

namespace ostrelin {

using HRESULT = std::int32_t;

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);

constexpr bool Succeeded(HRESULT status)
{
    return status >= 0;
}

} // namespace ostrelin
