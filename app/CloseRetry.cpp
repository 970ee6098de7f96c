// The busy-close waiting rule.
#include "app/CloseRetry.h"

namespace shell {

void CloseRetry::Start(std::uint32_t now)
{
    waiting_ = true;
    since_ = now;
}

CloseRetry::Next CloseRetry::Busy(std::uint32_t now)
{
    // Ticks wrap; their unsigned difference does not.
    if (waiting_ && std::uint32_t(now - since_) >= kNoticeAfterMs)
        return Next::AskUser;
    return Next::KeepWaiting;
}

void CloseRetry::KeepWaiting(std::uint32_t now)
{
    since_ = now;
}

void CloseRetry::Finish()
{
    waiting_ = false;
}

} // namespace shell
