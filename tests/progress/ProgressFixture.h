#pragma once
// Small scenes for the loot panel and the shop, built in code: an in-memory preference store,
// seeded draws, the desktop stand-in advertising bridge, and helpers to step game time.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "GameTypes.h"
#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/host/AdBridge.h"
#include "platform/host/StandInAdBridge.h"
#include "platform/prefs/Prefs.h"
#include "platform/ui/Widgets.h"

namespace progresstest {

/// A fresh world, store and bridge per test.
struct ProgressWorld : ::testing::Test {
  std::unique_ptr<engine::World> w;
  engine::StandInAdBridge* ads = nullptr;

  void SetUp() override {
    game::registerAllTypes();
    engine::Log::setEcho(false);
    engine::Log::clear();
    engine::prefs().openInMemory();
    engine::Random::seed(7);
    auto bridge = std::make_unique<engine::StandInAdBridge>();
    ads = bridge.get();
    engine::AdBridge::install(std::move(bridge));
    newWorld();
  }
  void TearDown() override { w.reset(); }

  /// Replaces the world (the next visit of a screen); the store stays.
  void newWorld() {
    w.reset();
    w = std::make_unique<engine::World>();
    engine::installAdDelivery(*w);
  }

  /// Steps `seconds` of unscaled time in frames of `step` seconds.
  void advance(float seconds, float step = 0.05f) {
    const int n = int(seconds / step + 0.5f);
    for (int i = 0; i < n; ++i) w->frame(step);
  }

  engine::SceneObject& obj(const std::string& name, engine::SceneObject* parent = nullptr, bool active = true) {
    engine::SceneObject& o = w->createObject(name, parent);
    o.setActive(active);
    return o;
  }
  /// An object with an animation controller declaring `unlock` as a bool.
  engine::SceneObject& animated(const std::string& name, engine::SceneObject* parent, bool active = true) {
    engine::SceneObject& o = obj(name, parent, active);
    o.add<engine::Animator>().bools = {"unlock"};
    return o;
  }
};

inline engine::Animator* anim(engine::SceneObject* o) { return o ? o->get<engine::Animator>() : nullptr; }
inline engine::Button* button(engine::SceneObject* o) { return o ? o->get<engine::Button>() : nullptr; }
inline engine::Image* image(engine::SceneObject* o) { return o ? o->get<engine::Image>() : nullptr; }
}  // namespace progresstest
