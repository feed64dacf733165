#pragma once
// A ray cast with the engine's shortcuts (ray table, leaf lists, remembered results) and by the
// plain broadphase walk alone must agree bit for bit: object, distance and point.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/physics/Physics.h"
#include "platform/physics/RayTableStats.h"

namespace physics_test {
inline bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

inline void expectRayAgreesWithWalk(engine::Vec3 from, engine::Vec3 dir, float len, uint32_t mask,
                                    const std::string& what) {
  using engine::Physics;
  engine::physics::setRayTableEnabled(true);
  engine::RaycastHit a;
  const bool ha = Physics::raycast(from, dir, len, a, mask);
  engine::physics::setRayTableEnabled(false);
  engine::RaycastHit b;
  const bool hb = Physics::raycast(from, dir, len, b, mask);
  engine::physics::setRayTableEnabled(true);
  ASSERT_EQ(ha, hb) << what;
  ASSERT_EQ(a.object, b.object) << what << ": " << (a.object ? a.object->name() : "-") << " vs "
                                << (b.object ? b.object->name() : "-");
  ASSERT_TRUE(sameBits(a.distance, b.distance)) << what << ": " << a.distance << " vs " << b.distance;
  ASSERT_TRUE(sameBits(a.point.x, b.point.x) && sameBits(a.point.y, b.point.y) && sameBits(a.point.z, b.point.z))
      << what;
}
}  // namespace physics_test
