#pragma once
// Results of the rays cast since the world last changed. Runners that respawn on one spot move in
// step, bit for bit, so each of them casts the same six rays as the others: the first of each is
// cast, the rest are read back. A ray's result is a function of the query and the world; the
// world's owner starts a new generation whenever anything a ray reads may have changed (poses, the
// broadphase, shapes, objects' layers).
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/physics/PhysicsInternal.h"

namespace engine::physics {
class RayCache {
 public:
  RayCache() : slots_(kSlots) {}
  void newGeneration() {
    if (++gen_ == 0) {  // wrapped: forget everything
      for (Slot& s : slots_) s.gen = 0;
      gen_ = 1;
    }
  }
  /// The remembered result of `q`, or null.
  const RaycastHit* find(const RayQuery& q, bool& found) const {
    const Key k = keyOf(q);
    const Slot& s = slots_[slotOf(k)];
    if (s.gen != gen_ || std::memcmp(&s.key, &k, sizeof k) != 0) return nullptr;
    found = s.found;
    return &s.hit;
  }
  void remember(const RayQuery& q, bool found, const RaycastHit& hit) {
    const Key k = keyOf(q);
    Slot& s = slots_[slotOf(k)];
    s.gen = gen_;
    s.key = k;
    s.found = found;
    s.hit = hit;
  }

 private:
  static constexpr size_t kSlots = 4096;
  struct Key {  // the query's bits, without padding
    float o[3], d[3], maxDistance;
    uint32_t layerMask, hitTriggers;
  };
  static Key keyOf(const RayQuery& q) {
    return {{q.origin.x(), q.origin.y(), q.origin.z()}, {q.dir.x(), q.dir.y(), q.dir.z()}, q.maxDistance, q.layerMask,
            q.hitTriggers ? 1u : 0u};
  }
  struct Slot {
    uint32_t gen = 0;
    Key key{};
    bool found = false;
    RaycastHit hit;
  };
  std::vector<Slot> slots_;
  uint32_t gen_ = 1;

  static size_t slotOf(const Key& k) {
    static_assert(sizeof(Key) == 36, "a key has no padding");
    uint32_t w[sizeof(Key) / 4];
    std::memcpy(w, &k, sizeof w);
    uint32_t h = 2166136261u;
    for (uint32_t x : w) h = (h ^ x) * 16777619u;
    return (h ^ (h >> 15)) & (kSlots - 1);
  }
};
}  // namespace engine::physics
