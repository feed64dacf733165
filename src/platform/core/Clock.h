#pragma once
// The game clock: time scale, fixed physics step, frame durations, delayed and repeating calls
// by method name, and the waits of timed routines. All in scaled game seconds.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Handle.h"

namespace engine {
class Component;

class Clock {
 public:
  /// Rate of the game clock; 0 stops physics steps, delayed calls and waits.
  float timeScale() const { return timeScale_; }
  void setTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }
  /// Duration of one physics step in game seconds (project setting, default 0.02).
  float fixedDeltaTime() const { return fixedDt_; }
  void setFixedDeltaTime(float dt) { fixedDt_ = dt > 0 ? dt : 0.02f; }
  /// Duration of the current step: the fixed step inside physics steps, else the scaled frame.
  float deltaTime() const { return inFixed_ ? fixedDt_ : frameDt_; }
  /// Scaled duration of the current frame (0 while the time scale is 0).
  float frameDeltaTime() const { return frameDt_; }
  float unscaledDeltaTime() const { return unscaledDt_; }
  /// Game time in seconds: the fixed time inside physics steps, else the frame's time.
  double time() const { return inFixed_ ? fixedTime_ : time_; }
  double unscaledTime() const { return unscaledTime_; }
  uint64_t frameCount() const { return frames_; }
  bool inFixedStep() const { return inFixed_; }

  void invoke(Component& c, const std::string& method, float delay);
  void invokeRepeating(Component& c, const std::string& method, float delay, float interval);
  void cancel(const Component& c, const std::string& method);
  bool isInvoking(const Component& c, const std::string& method) const;
  size_t pendingCalls() const { return calls_.size(); }

 private:
  friend class World;
  struct Call {
    CompRef<Component> target;
    std::string method;
    double due;
    float interval;  // < 0: once
    uint64_t seq;
  };
  /// Runs every call due at or before `until`, in due order (ties in scheduling order).
  void runDue(double until);
  void clear() { calls_.clear(); }

  float timeScale_ = 1;
  float fixedDt_ = 0.02f;
  float frameDt_ = 0;
  float unscaledDt_ = 0;
  double time_ = 0;
  double fixedTime_ = 0;
  double accumulator_ = 0;
  double unscaledTime_ = 0;
  uint64_t frames_ = 0;
  bool inFixed_ = false;
  uint64_t seq_ = 0;
  std::vector<Call> calls_;
};
}  // namespace engine
