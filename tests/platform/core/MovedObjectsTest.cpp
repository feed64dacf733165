// The world's list of objects whose pose was set: each once per take, physics write-backs left
// out, and no promise once an object in it was freed.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/core/World.h"

using engine::SceneObject;
using engine::Vec3;
using engine::World;

namespace {
std::vector<std::string> names(const std::vector<SceneObject*>& v) {
  std::vector<std::string> n;
  for (auto* o : v) n.push_back(o->name());
  std::sort(n.begin(), n.end());
  return n;
}

TEST(MovedObjectsTest, ListsEachObjectWhosePoseWasSetOncePerTake) {
  World w;
  SceneObject& a = w.createObject("A");
  SceneObject& b = w.createObject("B");
  SceneObject& child = w.createObject("Child", &a);
  std::vector<SceneObject*> moved;
  w.takeMovedObjects(moved);  // whatever creation noted

  struct Case {
    const char* what;
    std::function<void()> change;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"nothing set", [] {}, {}},
      {"position, rotation and scale of one object, twice",
       [&] {
         a.setPosition(Vec3(1));
         a.setRotation(engine::Quat(1, 0, 0, 0));
         a.setLocalScale(Vec3(2));
         a.setPosition(Vec3(2));
       },
       {"A"}},
      {"a parent moved: only the parent (its children moved with it)", [&] { a.setPosition(Vec3(3)); }, {"A"}},
      {"two objects", [&] { b.setLocalPosition(Vec3(1)); child.setLocalPosition(Vec3(1)); }, {"B", "Child"}},
      {"reparented", [&] { b.setParent(&a); }, {"B"}},
      {"physics writing a body's pose back is not a move", [&] { b.setWorldPoseFromPhysics(Vec3(5), engine::Quat(1, 0, 0, 0)); }, {}},
  };
  for (const Case& c : cases) {
    c.change();
    EXPECT_TRUE(w.takeMovedObjects(moved)) << c.what;
    EXPECT_EQ(names(moved), c.want) << c.what;
  }
  // The physics write-back leaves the epoch as it was, too.
  const uint64_t e = w.transformEpoch();
  b.setWorldPoseFromPhysics(Vec3(6), engine::Quat(1, 0, 0, 0));
  EXPECT_EQ(w.transformEpoch(), e);
}

TEST(MovedObjectsTest, AnObjectFreedAfterItMovedMakesTheListIncomplete) {
  World w;
  SceneObject& a = w.createObject("A");
  SceneObject& gone = w.createObject("Gone");
  std::vector<SceneObject*> moved;
  w.takeMovedObjects(moved);
  a.setPosition(Vec3(1));
  gone.setPosition(Vec3(1));
  w.destroy(gone);
  w.frame(0.01f);  // frees it: the list may not be read any more
  EXPECT_FALSE(w.takeMovedObjects(moved));
  // The next round is complete again; an object freed without moving does not spoil it.
  SceneObject& still = w.createObject("Still");
  w.takeMovedObjects(moved);
  a.setPosition(Vec3(2));
  w.destroy(still);
  w.frame(0.01f);
  EXPECT_TRUE(w.takeMovedObjects(moved));
  EXPECT_EQ(names(moved), std::vector<std::string>{"A"});
}
}  // namespace
