/*
 * Tests WiiRemoteControl against a SimulatedWiimote: its state before any connection, measurements
 * taken from built-in values or from ViewerSettings, the message shown when no remote is found,
 * and the bounds check on dot indices. Each test builds its own remote and tracker, so none
 * depends on another's state.
 */
#include "wii/WiiRemoteControl.h"

#include <gtest/gtest.h>

#include "ScaledTimer.h"
#include "SimulatedWiimote.h"
#include "support/FakePlatform.h"

namespace plimbo {
namespace {

using testing::ScaledTimer;
using testing::SimulatedWiimote;

TEST(WiiRemoteControl, StartsDisconnectedWithTheBuiltInMeasurements) {
    SimulatedWiimote remote;
    ScaledTimer timer;
    WiiRemoteControl tracker(remote, timer);
    EXPECT_FALSE(tracker.connected());
    // Before connecting, poll reports nothing new and headPosition leaves its outputs untouched,
    // which is why x still reads 7 afterwards.
    EXPECT_FALSE(tracker.poll());
    float x = 7, y = 7, z = 7;
    EXPECT_FALSE(tracker.headPosition(x, y, z));
    EXPECT_EQ(x, 7.0f);
    for (std::size_t i = 0; i < WiiRemoteControl::NumDots; ++i) {
        // Every field starts non-zero so the checks below show that dotAt clears the dot even
        // while it returns false.
        WiiRemoteControl::Dot dot{1, 1, 1, true};
        EXPECT_FALSE(tracker.dotAt(i, dot));
        EXPECT_EQ(dot.x, 0);
        EXPECT_EQ(dot.size, 0);
    }
    // Read through the parameter interface, as a caller holding only that interface would see
    // them.
    const WiiRemoteControlParamIF& params = tracker;
    EXPECT_EQ(params.heightDisplay(), 165.0f);
    EXPECT_EQ(params.distanceLeds(), 135.0f);
    EXPECT_EQ(params.distanceHeight(), 200.0f);
    EXPECT_EQ(params.distanceDepth(), 600.0f);
    EXPECT_EQ(params.angle(), 30.0f);
}

TEST(WiiRemoteControl, TakesTheMeasurementsFromTheSettings) {
    SimulatedWiimote remote;
    WiiRemoteControl tracker(remote);
    ViewerSettings settings;
    settings.wiiDisplayHeight = 400;
    settings.wiiLedDistance = 140;
    settings.wiiDistanceHeight = 210;
    settings.wiiDistanceDepth = 650;
    settings.wiiAngle = 12.5f;
    tracker.applySettings(settings);
    EXPECT_EQ(tracker.heightDisplay(), 400.0f);
    EXPECT_EQ(tracker.distanceLeds(), 140.0f);
    EXPECT_EQ(tracker.distanceHeight(), 210.0f);
    EXPECT_EQ(tracker.distanceDepth(), 650.0f);
    EXPECT_EQ(tracker.angle(), 12.5f);
}

TEST(WiiRemoteControl, NoRemoteShowsTheNotFoundMessage) {
    SimulatedWiimote remote;
    remote.devices.clear();
    testing::FakeMessageBox messageBox;
    WiiRemoteControl tracker(remote);
    EXPECT_EQ(tracker.connect(), WiiRemoteControl::ConnectResult::RemoteNotFound);
    // connect on its own shows no message; only connectOrWarn reports the failure, through the box
    // it is given.
    EXPECT_TRUE(messageBox.shown.empty());
    EXPECT_FALSE(tracker.connectOrWarn(messageBox));
    EXPECT_FALSE(tracker.connected());
    ASSERT_EQ(messageBox.shown.size(), 1u);
    const platform::MessageBoxRequest& shown = messageBox.shown[0];
    EXPECT_EQ(shown.text, "Wii リモコンが見つかりません");
    EXPECT_EQ(shown.caption, "Wii remote not found");
    EXPECT_EQ(shown.owner, nullptr);
    EXPECT_TRUE(shown.topMost);
}

TEST(WiiRemoteControlDeathTest, DotIndexIsChecked) {
    SimulatedWiimote remote;
    WiiRemoteControl tracker(remote);
    WiiRemoteControl::Dot dot;
    // NumDots is one past the last valid index, so the call must abort with this assertion text.
    EXPECT_DEATH(tracker.dotAt(WiiRemoteControl::NumDots, dot), "indexDot < NumDots");
}

}  // namespace
}  // namespace plimbo
