/*
 * Polls the arrow keys each update and turns them into forces and rotations scaled by the frame
 * time.
 */
#include "scene/TestScript.h"

#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/physics/Physics.h"

namespace game {
using engine::Input;
using engine::Key;

void TestScript::update() {
  engine::SceneObject& o = object();
  const float dt = o.world().clock().deltaTime();
  if (Input::held(Key::Up)) {
    if (auto* body = o.get<engine::Rigidbody>()) {
      body->addForce(o.forward() * 1000.f * dt);
    } else if (!reportedNoBody_) {
      engine::Log::write("TestScript on '" + o.name() + "': no Rigidbody to push");
      // Never reset, so the message appears at most once per component.
      reportedNoBody_ = true;
    }
  }
  if (Input::held(Key::Right)) o.rotateWorld(o.up() * dt * 10.f);
  // Turning about up leaves up unchanged, so holding both keys cancels out.
  if (Input::held(Key::Left)) o.rotateWorld(-o.up() * dt * 10.f);
}
}  // namespace game
