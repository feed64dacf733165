// CallAndroidUtil and GG over a recording host and over the desktop stand-in.
#include <gtest/gtest.h>

#include "GameTypes.h"
#include "presentation/Presentation.h"
#include "host/CallAndroidUtil.h"
#include "host/GG.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"
#include "platform/host/StandInHost.h"

namespace {
using engine::HostArg;
using engine::HostError;
using game::CallAndroidUtil;

// Stands in for the Java side: each call is stored first and only then, with fail set, answered
// with HostError, so a test can count a call that also failed.
struct Recording : engine::HostBridge {
  // Points at the fixture's vector, since install takes ownership of the bridge and the test still
  // has to read the calls.
  std::vector<std::pair<std::string, std::vector<HostArg>>>* calls;
  bool fail = false;
  explicit Recording(decltype(calls) c, bool f = false) : calls(c), fail(f) {}
  void callActivityMethod(const std::string& m, const std::vector<HostArg>& a) override {
    calls->push_back({m, a});
    if (fail) throw HostError("host activity has no method " + m + "()V");
  }
};

// Log, bridge and CallAndroidUtil instance are process-wide, so each test starts from a cleared
// log and a dropped instance, and hands back no host.
class HostGame : public ::testing::Test {
 protected:
  void SetUp() override {
    game::registerAllTypes();
    game::registerPresentation();
    engine::Log::setEcho(false);
    engine::Log::clear();
    CallAndroidUtil::SetInstance(nullptr);
  }
  void TearDown() override {
    // Uninstalling here, before the fixture's members are destroyed, means no installed Recording
    // outlives the vector it points to.
    engine::HostBridge::install(nullptr);
    CallAndroidUtil::SetInstance(nullptr);
  }
  game::GG& makeGG() { return world.createObject("GGButton").add<game::GG>(); }
  engine::World world;
  std::vector<std::pair<std::string, std::vector<HostArg>>> calls;
};

TEST_F(HostGame, GetInstanceMakesOneInstanceAndCanBeReplaced) {
  CallAndroidUtil& first = CallAndroidUtil::GetInstance();
  EXPECT_EQ(&CallAndroidUtil::GetInstance(), &first);
  auto replacement = std::make_unique<CallAndroidUtil>();
  // The raw pointer is taken before the move, which leaves replacement null.
  CallAndroidUtil* r = replacement.get();
  CallAndroidUtil::SetInstance(std::move(replacement));
  EXPECT_EQ(&CallAndroidUtil::GetInstance(), r);
}

TEST_F(HostGame, CallAndroidPassesNameAndArgumentsToTheHost) {
  engine::HostBridge::install(std::make_unique<Recording>(&calls));
  CallAndroidUtil::GetInstance().CallAndroid("report", {std::string("a"), 3, 0.5f, true});
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].first, "report");
  EXPECT_EQ(calls[0].second, (std::vector<HostArg>{std::string("a"), 3, 0.5f, true}));
}

TEST_F(HostGame, GGRequestsAnInterstitialEachPressThenLogs111) {
  engine::HostBridge::install(std::make_unique<Recording>(&calls));
  game::GG& gg = makeGG();
  // Goes by method name through reflection, which relies on the types registered in SetUp.
  engine::callMethod(gg, "gg");  // as the scene's control does
  engine::callMethod(gg, "gg");
  ASSERT_EQ(calls.size(), 2u);
  for (auto& c : calls) {
    EXPECT_EQ(c.first, "chaping");
    EXPECT_TRUE(c.second.empty());
  }
  EXPECT_EQ(engine::Log::count("111"), 2u);
}

TEST_F(HostGame, AFailedHostCallReachesTheCallerWithout111) {
  // The first throw happens with no bridge, so nothing is recorded. The second comes from
  // Recording after it stored the call, hence a size of 1. No 111 in the log shows that the line
  // is written only after the host call returns.
  game::GG& gg = makeGG();
  // No host at all, then a host without "chaping".
  EXPECT_THROW(gg.gg(), HostError);
  engine::HostBridge::install(std::make_unique<Recording>(&calls, true));
  EXPECT_THROW(gg.gg(), HostError);
  EXPECT_EQ(calls.size(), 1u);
  EXPECT_FALSE(engine::Log::contains("111"));
}

TEST_F(HostGame, GGOnTheStandInHost) {
  double now = 0;
  engine::HostBridge::install(std::make_unique<engine::StandInHost>(engine::StandInHost::Mode::Window, [&] { return now; }));
  makeGG().gg();
  EXPECT_TRUE(engine::StandInHost::installed()->interstitialShowing());
  EXPECT_TRUE(engine::Log::contains("111"));
}
}  // namespace
