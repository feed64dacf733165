#pragma once
// A body's broadphase group also carries its layer, so the pair filter judges a pair of bodies
// from the two proxies alone. In a crowd on one spot every moving body meets every other in the
// broadphase each step; reading both bodies' records for each of those pairs was most of a
// crowd's step (a chain of cache misses per pair).
#include <btBulletDynamicsCommon.h>

#include "platform/physics/Physics.h"

namespace engine::physics {
constexpr int kCollisionGroupBits = (1 << 24) - 1;  // Bullet's own group and mask bits
constexpr int kLayerShift = 24;                     // bits 24-28: the body's layer
constexpr int kBodyGroupBit = 1 << 30;              // the proxy belongs to a body

inline int bodyGroup(int group, int layer) { return group | kBodyGroupBit | ((layer & 31) << kLayerShift); }
inline int groupLayer(int group) { return (group >> kLayerShift) & 31; }
/// Whether two proxies may form a broadphase pair: their groups and masks, and for two bodies
/// their layers (the layer matrix keeps pairs of bodies on ignored layers out of the pair cache;
/// a body and a static collider on ignored layers meet the near callback).
inline bool pairWanted(const LayerMatrix& layers, const btBroadphaseProxy* p0, const btBroadphaseProxy* p1) {
  const int g0 = p0->m_collisionFilterGroup, g1 = p1->m_collisionFilterGroup;
  if (!(g0 & p1->m_collisionFilterMask & kCollisionGroupBits) || !(g1 & p0->m_collisionFilterMask & kCollisionGroupBits))
    return false;
  return !((g0 & g1 & kBodyGroupBit) && layers.ignored(groupLayer(g0), groupLayer(g1)));
}
/// Rewrites the layer a body's proxy carries (its pairs are the caller's business).
inline void setGroupLayer(btBroadphaseProxy& p, int layer) {
  p.m_collisionFilterGroup = bodyGroup(p.m_collisionFilterGroup & kCollisionGroupBits, layer);
}
}  // namespace engine::physics
