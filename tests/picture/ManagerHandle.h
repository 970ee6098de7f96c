// The image manager as the picture engine's widget suites hold it: deleted through its own
// call, and its display picture copied out under the display lock.
#pragma once

#include "picture/ImageManager.h"
#include "platform/imagekit/CxImage.h"

#include <memory>

namespace picture_test {

struct ManagerDeleter
{
    void operator()(CImageManager* m) const { CImageManager::DeleteInstance(m); }
};
using Manager = std::unique_ptr<CImageManager, ManagerDeleter>;

// A copy of what the manager shows now (empty when it shows nothing).
inline CxImage DisplayedImage(CImageManager& m)
{
    auto access = m.LockDisplay();
    return access.image ? CxImage(*access.image) : CxImage();
}

} // namespace picture_test
