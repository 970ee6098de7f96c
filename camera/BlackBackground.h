// The shared background toggle of the live tool bar and the parameter groups panel: the
// live picture, the picture engine and the frame's side and row bars turn black, or back
// to grey, together.
#pragma once

class CImageManager;
class Services;

namespace camera {

// With `black` set, grey RGB(189, 189, 189), otherwise black, becomes the background of
// the live window (repainted), of the picture engine and of the side bar (highlight
// RGB(149, 149, 149), lower part RGB(189, 189, 189)) and the row bar; then `black` is
// inverted. Returns the new flag.
int ToggleBlackBackground(Services& services, CImageManager& engine, int& black);

} // namespace camera
