// The close of the main frame while the camera manager is still busy: a try every 100 ms,
// and after every 10 s of waiting the user is asked whether to go on waiting or to stop
// the run and close.
#pragma once

#include <cstdint>

namespace shell {

class CloseRetry
{
public:
    static constexpr std::uint32_t kRetryPeriodMs = 100;
    static constexpr std::uint32_t kNoticeAfterMs = 10000;

    enum class Next
    {
        KeepWaiting,
        AskUser,
    };

    // The first try found the manager busy; `now` is the tick of that try.
    void Start(std::uint32_t now);
    bool IsWaiting() const { return waiting_; }
    // Another try found the manager still busy.
    Next Busy(std::uint32_t now);
    // The user chose to wait: the next question comes 10 s from now.
    void KeepWaiting(std::uint32_t now);
    // The manager let go, or the user stopped the run.
    void Finish();

private:
    bool waiting_ = false;
    std::uint32_t since_ = 0;
};

} // namespace shell
