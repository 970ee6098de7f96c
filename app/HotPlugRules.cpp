// The hot-plug rules.
#include "app/HotPlugRules.h"

namespace shell {

RemovedCamera ClassifyRemoval(bool taken, int countBefore, int countAfter)
{
    if (!taken)
        return kRemovedUnknown;
    // A camera the manager dropped at once was not in use: 3 cameras before and 2 after gives
    // kRemovedOther, 3 and 3 gives kRemovedInUse.
    return countAfter < countBefore ? kRemovedOther : kRemovedInUse;
}

RemovalAction ActionOnRemoval(int wParam, long lParam)
{
    if (lParam != 0)
        return wParam == kRemovedInUse ? RemovalAction::StopAndRelease : RemovalAction::RefreshList;
    // Without the manager, -1 means no built-in model code came with the message.
    return wParam != -1 ? RemovalAction::StopAndDeselect : RemovalAction::Nothing;
}

} // namespace shell
