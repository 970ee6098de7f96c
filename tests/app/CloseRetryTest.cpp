// The busy close: the notice comes after 10 s of waiting, and again 10 s after each "wait".
#include "app/CloseRetry.h"

#include <gtest/gtest.h>

namespace shell {
namespace {

TEST(CloseRetryTest, AsksAfterTenSecondsOfWaitingAndAgainTenSecondsAfterEachWait)
{
    CloseRetry retry;
    EXPECT_FALSE(retry.IsWaiting());
    retry.Start(1000);
    EXPECT_TRUE(retry.IsWaiting());
    EXPECT_EQ(retry.Busy(1100), CloseRetry::Next::KeepWaiting);
    EXPECT_EQ(retry.Busy(10999), CloseRetry::Next::KeepWaiting);
    EXPECT_EQ(retry.Busy(11000), CloseRetry::Next::AskUser);
    retry.KeepWaiting(11000);
    EXPECT_EQ(retry.Busy(20900), CloseRetry::Next::KeepWaiting);
    EXPECT_EQ(retry.Busy(21000), CloseRetry::Next::AskUser);
    retry.Finish();
    EXPECT_FALSE(retry.IsWaiting());
    EXPECT_EQ(retry.Busy(99999), CloseRetry::Next::KeepWaiting);
}

TEST(CloseRetryTest, WaitingSurvivesTheTickWrapping)
{
    CloseRetry retry;
    retry.Start(0xFFFFF000u);
    EXPECT_EQ(retry.Busy(0x00000100u), CloseRetry::Next::KeepWaiting); // 4352 ms later
    EXPECT_EQ(retry.Busy(0xFFFFF000u + 10000u), CloseRetry::Next::AskUser);
}

} // namespace
} // namespace shell
