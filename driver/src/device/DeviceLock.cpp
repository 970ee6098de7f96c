// The lock that lets one host call at a time work on a camera device.
#include "device/DeviceLock.h"

namespace ostrelin {

void DeviceLock::lock()
{
    mutex_.lock();
    owner_.store(std::this_thread::get_id());
}

void DeviceLock::unlock()
{
    owner_.store(std::thread::id {});
    mutex_.unlock();
}

} // namespace ostrelin
