/*
 * Ties a component to its handle slot, its registered type, its world's clock and its routines.
 * The slot is held from construction to destruction, which lets handles notice that the component
 * is gone. The delayed-call methods reach the clock through the owning object, so they need the
 * component to be attached first.
 */
#include "platform/core/Component.h"

#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"

namespace engine {
Component::Component() { id_ = detail::componentSlots().acquire(this); }
Component::~Component() { detail::componentSlots().release(id_); }

void Component::setEnabled(bool e) {
  if (enabled_ == e) return;
  enabled_ = e;
  if (object_) object_->world().updateLive(*this);
}

const TypeInfo& Component::type() const {
  if (!type_) {
    // The lookup waits for first use because typeid names the most derived type only once
    // construction has finished.
    type_ = TypeRegistry::instance().find(std::type_index(typeid(*this)));
    if (!type_) {
      // The placeholder is not cached in type_, so a later registration is still found.
      static TypeInfo unknown{"(unregistered)"};
      return unknown;
    }
  }
  return *type_;
}

void Component::invoke(const std::string& method, float delay) { object_->world().clock().invoke(*this, method, delay); }
void Component::invokeRepeating(const std::string& method, float delay, float interval) {
  object_->world().clock().invokeRepeating(*this, method, delay, interval);
}
void Component::cancelInvoke(const std::string& method) { object_->world().clock().cancel(*this, method); }
bool Component::isInvoking(const std::string& method) const { return object_->world().clock().isInvoking(*this, method); }

void Component::startRoutine(Routine r) {
  if (removed_ || r.done()) return;
  r.resume();  // the first step runs at once
  if (r.done()) return;
  routines_.push_back(std::move(r));
  // The World is told only when the list goes from empty to one routine.
  if (routines_.size() == 1 && seq_ && object_) object_->world().routinesStarted(*this);
}
}  // namespace engine
