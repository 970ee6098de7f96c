// A host of the library: libostrelin.so loaded with dlopen, the simulated camera plugged in
// through the platform library, the mandated waits on a virtual clock.
#pragma once

#include "Ostrelin.h"

#include "SensorLog.h"

#include "../driver/LoadedLibrary.h"

#include "driver/platform/LockClock.h"
#include "driver/platform/SimulatedDeviceRegistry.h"
#include "driver/platform/SimulatedUsbCamera.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace host_test {

inline constexpr const char* kName = "Sorrelwick HD";

class HostLibrary : public ::testing::Test
{
public:
    void SetUp() override
    {
        device_test::UsePrivateLockFolder();
        ASSERT_TRUE(library.IsOpen()) << dlerror();
    }
    void TearDown() override
    {
        HD_FUNCTION(library, HdExitDevice)();
        ostrelin::platform::SimulatedVideoInputs::System().Clear();
        ostrelin::platform::SimulatedDeviceRegistry::System().Clear();
    }

    std::string Prefix() const { return (folder.path / "cam").string(); }
    std::shared_ptr<ostrelin::platform::SimulatedUsbCamera> Plug(
        const std::string& instance = "7&1c0ffee&0&0000")
    {
        ostrelin::platform::SimulatedCameraOptions options;
        options.instanceId = instance;
        return ostrelin::platform::PlugSimulatedCamera(options);
    }

    // The mandated waits take no time.
    ostrelin::platform::VirtualLockClock clock;
    device_test::TemporaryFolder folder;
    ostrelin::test::LoadedLibrary library;
};

} // namespace host_test
