/*
 * Keeps a list of delayed calls by method name and runs those that are due. Scheduling adds an
 * entry stamped with a due time and a sequence number; runDue repeatedly picks the earliest,
 * reschedules or removes it, and then calls the method. Targets are held as handles, so a call can
 * outlive its component and is dropped when found dead. The wait of a timed routine and its
 * handling of escaped exceptions are defined here too.
 */
#include "platform/core/Clock.h"

#include <algorithm>

#include "platform/core/Component.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/Routine.h"
#include "platform/core/World.h"

namespace engine {

void Clock::invoke(Component& c, const std::string& method, float delay) {
  // A negative interval marks a call that runs once.
  invokeRepeating(c, method, delay, -1);
}

void Clock::invokeRepeating(Component& c, const std::string& method, float delay, float interval) {
  // The name is checked when scheduling, so a misspelt method is logged at once and not when it
  // falls due.
  if (!c.type().method(method)) {
    Log::write("clock: " + c.type().name + " has no method '" + method + "' to call later");
    return;
  }
  if (interval >= 0 && interval < 1e-4f) interval = 1e-4f;  // a zero interval would spin forever
  calls_.push_back(Call{CompRef<Component>(&c), method, time() + std::max(0.f, delay), interval, seq_++});
}

void Clock::cancel(const Component& c, const std::string& method) {
  const CompRef<Component> ref(&c);
  calls_.erase(std::remove_if(calls_.begin(), calls_.end(),
                              [&](const Call& k) { return k.target == ref && k.method == method; }),
               calls_.end());
}

bool Clock::isInvoking(const Component& c, const std::string& method) const {
  const CompRef<Component> ref(&c);
  for (auto& k : calls_)
    if (k.target == ref && k.method == method) return true;
  return false;
}

void Clock::runDue(double until) {
  // The list is searched afresh each round because a called method may add or cancel entries; one
  // it adds that is already due runs in this same pass.
  for (;;) {
    // Earliest due call (ties: scheduled first runs first).
    size_t best = calls_.size();
    for (size_t i = 0; i < calls_.size(); ++i) {
      const Call& k = calls_[i];
      // The small tolerance keeps rounding in summed times from pushing a call to a later step.
      if (k.due > until + 1e-9) continue;
      if (best == calls_.size() || k.due < calls_[best].due ||
          (k.due == calls_[best].due && k.seq < calls_[best].seq))
        best = i;
    }
    if (best == calls_.size()) return;
    // A copy is needed, as the method may change the list and move its entries.
    Call call = calls_[best];
    if (call.interval >= 0) {
      // Rescheduling comes before the call so that the method can cancel its own repetition.
      // Counting from the due time avoids drift: due at 1.0 with interval 0.5, a pass until 2.1
      // runs it at 1.0, 1.5 and 2.0.
      calls_[best].due += call.interval;
      calls_[best].seq = seq_++;
    } else {
      calls_.erase(calls_.begin() + long(best));
    }
    Component* target = call.target.get();
    if (!target || target->isRemoved()) {
      // Its component is gone: drop every call it still had.
      calls_.erase(std::remove_if(calls_.begin(), calls_.end(), [&](const Call& k) { return !k.target.alive() || k.target == call.target; }),
                   calls_.end());
      continue;
    }
    // Delayed calls run against the frame's time even when they come due between steps.
    try {
      callMethod(*target, call.method);
    } catch (const FieldError& e) {
      Log::write(std::string("clock: ") + e.what());
    }
  }
}

void WaitSeconds::await_suspend(std::coroutine_handle<Routine::promise_type> h) const noexcept {
  // Negative waits count as zero.
  h.promise().wakeAt = World::current().clock().time() + (seconds > 0 ? seconds : 0);
}

void Routine::promise_type::unhandled_exception() {
  // Returning normally ends the coroutine, so the exception does not reach whoever resumed it.
  Log::write("routine: unhandled exception; routine ended");
}
}  // namespace engine
