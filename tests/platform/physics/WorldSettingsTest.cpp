// Settings and the layer matrix belong to one physics world: two worlds never share them, and a
// scene load keeps them.
#include "PhysicsFixture.h"

namespace physics_test {
namespace {
// Checks that each physics world keeps its own settings and ignore matrix, using a second world
// beside the fixture's, and that a definition's matrix works from the first step and outlasts a
// scene unload.
class WorldSettingsTest : public PhysicsFixture {};

TEST_F(WorldSettingsTest, LayerSwitchAndSettingsStayInTheirWorld) {
  physics->ignoreLayerCollision(8, 8);
  physics->settings().raysHitTriggers = false;
  {
    PhysicsWorldDef def;
    def.settings.gravity = Vec3(0, -2, 0);
    // From here the static Physics calls reach this world, while the fixture's physics pointer
    // still addresses the first one.
    World other;  // now the current world
    auto& pw = static_cast<PhysicsWorld&>(other.addSystem(std::make_unique<PhysicsWorld>(def)));
    EXPECT_FALSE(Physics::layerCollisionIgnored(8, 8)) << "a new world starts with every pair colliding";
    EXPECT_TRUE(pw.settings().raysHitTriggers);
    Physics::ignoreLayerCollision(3, 4);
    // Set as (3, 4) but read as (4, 3): the order of the pair must not matter.
    EXPECT_TRUE(pw.layerCollisionIgnored(4, 3));
    EXPECT_FALSE(physics->layerCollisionIgnored(3, 4)) << "the switch went to the current world only";
    // Its own gravity: a free body falls 0.5 * 2 * t^2 (within the step scheme's error).
    SceneObject& o = other.createObject("Ball");
    o.setPosition(Vec3(0, 100, 0));
    o.add<SphereCollider>();
    o.add<Rigidbody>();
    for (int i = 0; i < 50; ++i) other.frame(0.02f);
    // 50 frames of 0.02 s make 1 s, so the drop is 0.5 * 2 * 1 = 1 from y = 100.
    EXPECT_NEAR(o.position().y, 99.f, 0.05f);
  }
  EXPECT_TRUE(physics->layerCollisionIgnored(8, 8));
  EXPECT_FALSE(physics->settings().raysHitTriggers);
  EXPECT_NEAR(physics->settings().gravity.y, -9.81f, 1e-6f);
}

TEST_F(WorldSettingsTest, DefinitionMatrixAppliesFromTheFirstStepAndSurvivesASceneLoad) {
  PhysicsWorldDef def;
  // Row 5 holds bit 6 and row 6 holds bit 5, so both directions of the pair agree.
  def.layers.ignore[5] = 1u << 6;
  def.layers.ignore[6] = 1u << 5;
  World w;
  auto& pw = static_cast<PhysicsWorld&>(w.addSystem(std::make_unique<PhysicsWorld>(def)));
  auto roof = [&](int layer) {
    SceneObject& r = w.createObject("Roof");
    r.setLayer(layer);
    r.add<BoxCollider>().size = Vec3(10, 2, 10);
  };
  auto runner = [&](int layer) -> SceneObject& {
    SceneObject& o = w.createObject("Runner");
    o.setLayer(layer);
    o.setPosition(Vec3(0, 2.02f, 0));
    o.add<CapsuleCollider>();
    o.add<Rigidbody>();
    return o;
  };
  roof(5);
  SceneObject& through = runner(6);
  for (int i = 0; i < 50; ++i) w.frame(0.02f);
  // Free fall for 1 s drops about 4.9 from 2.02, well below 0; a runner held by the roof would
  // stay near 2.
  EXPECT_LT(through.position().y, 0.f) << "layers 5 and 6 were ignored from the start";
  w.unloadScene();
  EXPECT_TRUE(pw.layerCollisionIgnored(5, 6)) << "the switch keeps its meaning across scene loads";
  roof(5);
  // Layer 0 is not in the matrix, so this runner must land.
  SceneObject& stands = runner(0);
  for (int i = 0; i < 50; ++i) w.frame(0.02f);
  EXPECT_NEAR(stands.position().y, 2.f, 0.05f);
}
}  // namespace
}  // namespace physics_test
