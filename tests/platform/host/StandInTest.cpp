// The desktop stand-ins for the host activity and the advertising bridge.
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/gfx/Presentation.h"
#include "platform/host/HostBridge.h"
#include "platform/host/StandInAdBridge.h"
#include "platform/host/StandInHost.h"

namespace {
using namespace engine;

// Exercises the bridges used when no real host is present. Host calls are accepted only for names
// registered with the presentation, and a clock supplied by the test decides whether the
// placeholder is showing. Rewarded requests take two stages: an outcome settles the showing, then
// a world frame delivers the callback if its requester still exists. Both bridges and the
// presentation are global, so tests set them up themselves and mostly put them back.
TEST(HostBridgeDefault, WithoutAHostEveryCallFails) {
  HostBridge::install(nullptr);
  EXPECT_THROW(HostBridge::current().callActivityMethod("showBreak", {}), HostError);
}

// The stand-in knows the host methods the game registered, by name.
struct StandInHostTest : ::testing::Test {
  StandInHostTest() {
    // Registrations are global, so the fixture clears them on both sides of a test and starts with
    // exactly one known method.
    presentation().clear();
    presentation().addHostMethod("showBreak", HostStandIn::Interstitial);
  }
  ~StandInHostTest() override { presentation().clear(); }
};

TEST_F(StandInHostTest, WindowShowsThePlaceholderForAMoment) {
  double now = 100;
  // The clock reads `now` by reference, so changing the variable moves the host's time without
  // waiting.
  StandInHost host(StandInHost::Mode::Window, [&] { return now; });
  EXPECT_FALSE(host.interstitialShowing());
  EXPECT_EQ(host.interstitialLeft(), 0.f);
  host.callActivityMethod("showBreak", {});
  EXPECT_TRUE(host.interstitialShowing());
  EXPECT_DOUBLE_EQ(host.interstitialUntil(), 100 + StandInHost::kInterstitialSeconds);
  now += StandInHost::kInterstitialSeconds / 2;
  EXPECT_NEAR(host.interstitialLeft(), 0.5f, 1e-5f);
  // Goes slightly past the end so that rounding cannot decide the result.
  now += StandInHost::kInterstitialSeconds / 2 + 0.01;
  EXPECT_FALSE(host.interstitialShowing());
  EXPECT_EQ(host.interstitialRequests(), 1);
  EXPECT_EQ(host.interstitialsShown(), 1);
}

TEST_F(StandInHostTest, WindowCapsHowOftenItShowsAndTheShowingCloses) {
  Log::clear();
  double now = 0;
  StandInHost host(StandInHost::Mode::Window, [&] { return now; });
  host.callActivityMethod("showBreak", {});
  host.closeInterstitial();
  EXPECT_FALSE(host.interstitialShowing());
  EXPECT_EQ(Log::count("[host] interstitial closed"), 1u);
  host.closeInterstitial();  // nothing shows: nothing to close, no second line
  EXPECT_EQ(Log::count("[host] interstitial closed"), 1u);
  // Requests inside the cap are answered without a showing; the first one after it shows.
  for (double t : {10.0, StandInHost::kMinSecondsBetween - 1}) {
    now = t;
    host.callActivityMethod("showBreak", {});
    EXPECT_FALSE(host.interstitialShowing()) << t;
  }
  // The limit itself already counts as late enough.
  now = StandInHost::kMinSecondsBetween;
  host.callActivityMethod("showBreak", {});
  EXPECT_TRUE(host.interstitialShowing());
  // Requests at 0, 10, one second before the limit and at the limit make four; only the first and
  // last were shown.
  EXPECT_EQ(host.interstitialRequests(), 4);
  EXPECT_EQ(host.interstitialsShown(), 2);
  EXPECT_EQ(Log::count("[host] interstitial shown (stand-in)"), 2u);
}

TEST_F(StandInHostTest, SimulatorLogsAndUnregisteredCallsFail) {
  Log::clear();
  StandInHost host(StandInHost::Mode::Simulator);
  host.callActivityMethod("showBreak", {});
  EXPECT_EQ(Log::count("[host] interstitial shown (stand-in)"), 1u);
  // In this mode a showing is only a log line, so nothing stays open to be closed.
  EXPECT_FALSE(host.interstitialShowing());
  EXPECT_THROW(host.callActivityMethod("other", {}), HostError);
  // Registration is looked up at each call, so removing it affects a host that already exists.
  presentation().clear();
  EXPECT_THROW(host.callActivityMethod("showBreak", {}), HostError) << "known only while registered";
  EXPECT_THROW(host.callActivityMethod("showBreak", {1}), HostError);
  // Calls that throw are not counted as requests.
  EXPECT_EQ(host.interstitialRequests(), 1);
}

TEST(StandInHost, InstalledFindsIt) {
  HostBridge::install(std::make_unique<StandInHost>(StandInHost::Mode::Window));
  EXPECT_NE(StandInHost::installed(), nullptr);
  HostBridge::install(nullptr);
  EXPECT_EQ(StandInHost::installed(), nullptr);
}

class StandInAds : public ::testing::Test {
 protected:
  void SetUp() override {
    AdBridge::install(std::make_unique<StandInAdBridge>());
    ads = StandInAdBridge::installed();
    installAdDelivery(world);
    requester = &world.createObject("LootPanel");
  }
  // Runs before the fixture's members are destroyed, so the bridge and its callbacks go before the
  // world and the counter they refer to.
  void TearDown() override { AdBridge::install(nullptr); }
  World world;
  StandInAdBridge* ads = nullptr;
  SceneObject* requester = nullptr;
  int runs = 0;
};

TEST_F(StandInAds, WatchedShowingRunsTheCallbackFromTheFrameLoop) {
  ads->requestRewarded(1, requester, [&] { ++runs; });
  ASSERT_EQ(ads->pending(), 1);
  world.frame(0.02f);
  EXPECT_EQ(runs, 0) << "nothing runs while the showing waits";
  ads->resolve(true);
  EXPECT_EQ(runs, 0) << "not inside resolve";
  // A settled showing no longer counts as pending, even though its callback has yet to run.
  EXPECT_FALSE(ads->pending());
  world.frame(0.02f);
  EXPECT_EQ(runs, 1);
  world.frame(0.02f);
  EXPECT_EQ(runs, 1) << "once";
}

TEST_F(StandInAds, ClosedShowingBringsNothingBack) {
  ads->requestRewarded(1, requester, [&] { ++runs; });
  ads->resolve(false);
  world.frame(0.02f);
  EXPECT_EQ(runs, 0);
  ads->resolve(true);  // nothing waits any more
  world.frame(0.02f);
  EXPECT_EQ(runs, 0);
}

TEST_F(StandInAds, ScriptedOutcomesApplyToPendingOrNextShowing) {
  // Outcomes queue up and are used in order. The first two requests take true and false at once;
  // the third finds the queue empty and waits. The distinct amounts show which callbacks ran: 1 +
  // 100 = 101.
  ads->setNextOutcome(true);
  ads->setNextOutcome(false);
  ads->requestRewarded(1, requester, [&] { runs += 1; });   // watched at once
  ads->requestRewarded(1, requester, [&] { runs += 10; });  // closed at once
  EXPECT_FALSE(ads->pending());
  ads->requestRewarded(1, requester, [&] { runs += 100; });
  ads->setNextOutcome(true);  // settles the waiting one
  world.frame(0.02f);
  EXPECT_EQ(runs, 101);
  EXPECT_EQ(ads->requested(), 3);
}

TEST_F(StandInAds, CallbackOfARemovedRequesterIsDropped) {
  Log::clear();
  ads->requestRewarded(1, requester, [&] { ++runs; });
  ads->resolve(true);
  world.destroy(*requester);  // gone by the end of this frame, before delivery
  world.frame(0.02f);
  EXPECT_EQ(runs, 0);
  EXPECT_TRUE(Log::contains("[ads] rewarded callback dropped: its requester is gone"));
}

// Gives the test a component that can be destroyed while its object lives on.
struct Owner : Component {};

TEST_F(StandInAds, CallbackOfARemovedComponentIsDropped) {
  auto& owner = requester->add<Owner>();
  ads->requestRewarded(1, owner, [&] { ++runs; });
  ads->resolve(true);
  world.destroy(owner);
  world.frame(0.02f);
  EXPECT_EQ(runs, 0);
  // The object survived, so the callback was dropped because of the component alone.
  EXPECT_TRUE(requester->ref().alive());

  // A new component of the same type on the same object gets its callback, so the earlier loss
  // leaves no block behind.
  auto& again = requester->add<Owner>();
  ads->requestRewarded(1, again, [&] { ++runs; });
  ads->resolve(true);
  world.frame(0.02f);
  EXPECT_EQ(runs, 1);
}

TEST(AdBridgeDefault, ShowingsNeverSucceed) {
  AdBridge::install(nullptr);
  World world;
  installAdDelivery(world);
  int runs = 0;
  // The default bridge takes the request without throwing, unlike the default host bridge, and
  // simply never runs the callback.
  AdBridge::current().requestRewarded(1, ObjectRef(), [&] { ++runs; });
  world.frame(0.02f);
  EXPECT_EQ(runs, 0);
}
}  // namespace
