#pragma once
// Timed routines: C++20 coroutines that wait in scaled game time.
//   Routine fadeIn() { step1(); co_await WaitSeconds{0.5f}; step2(); }
//   startRoutine(fadeIn());   // first step runs at once
#include <coroutine>
#include <utility>

namespace engine {
class Routine {
 public:
  struct promise_type {
    double wakeAt = 0;  // game time at which the routine resumes
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  Routine() = default;
  explicit Routine(std::coroutine_handle<promise_type> h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      reset();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  ~Routine() { reset(); }
  bool done() const { return !h_ || h_.done(); }
  double wakeAt() const { return h_ ? h_.promise().wakeAt : 0; }
  void resume() {
    if (!done()) h_.resume();
  }

 private:
  void reset() {
    if (h_) h_.destroy();
    h_ = {};
  }
  std::coroutine_handle<promise_type> h_;
};

/// Suspends the routine for `seconds` of scaled game time.
struct WaitSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) const noexcept;
  void await_resume() const noexcept {}
};
}  // namespace engine
