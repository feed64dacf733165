/*
 * Hands out slots identified by index plus serial, reusing freed indexes first. Both tables draw
 * on one serial counter.
 */
#include "platform/core/Handle.h"

namespace engine::detail {
namespace {
uint32_t nextSerial() {
  static uint32_t s = 0;
  if (++s == 0) ++s;  // 0 means "none"
  return s;
}
}  // namespace

SlotTable::Id SlotTable::acquire(void* p) {
  uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  slots_[index].ptr = p;
  slots_[index].serial = nextSerial();
  return {index, slots_[index].serial};
}

void SlotTable::release(Id id) {
  // After reuse the slot carries a newer serial, so a stale id cannot free its new occupant.
  if (id.index >= slots_.size() || slots_[id.index].serial != id.serial) return;
  slots_[id.index] = Slot{};
  free_.push_back(id.index);
}

SlotTable& objectSlots() {
  static SlotTable t;
  return t;
}
SlotTable& componentSlots() {
  static SlotTable t;
  return t;
}
}  // namespace engine::detail
