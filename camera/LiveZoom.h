// The live picture's zoom: the zoom-in and zoom-out ladders and the fit rule, on plain
// numbers so the live windows and their tests share one definition.
#pragma once

namespace camera {

// The live zoom never leaves this range: a fit into a tiny or empty window would
// otherwise give 0, and every later layout and the picture engine divide by it.
inline constexpr float kMinLiveZoom = 1.0f / 16.0f;
inline constexpr float kMaxLiveZoom = 16.0f;

// The zoom kept inside [kMinLiveZoom, kMaxLiveZoom]; a value that is not a number takes 1.
float ClampLiveZoom(float zoom);

// One step up: from 4 on nothing changes; up to 0.2 -> 0.5, 0.5 -> 0.75, 0.75 -> 1,
// 1 -> 1.5, 1.5 -> 2; above that the zoom doubles.
float ZoomInStep(float zoom);
// One step down: up to 0.2 nothing changes; from 4 -> 2, from 2 -> 1.5, from 1.5 -> 1,
// from 1 -> 0.75, from 0.75 -> 0.5; below that the zoom halves.
float ZoomOutStep(float zoom);

// The fit rule: 1 when the image lies strictly inside the client area, else the smaller
// of the two ratios; clamped as above.
float FitZoom(int imageWidth, int imageHeight, int clientWidth, int clientHeight);

} // namespace camera
