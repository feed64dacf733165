#pragma once
// Animation controller state: named bool, float and trigger parameters, the current state of a
// data-defined state machine, reset, enable (the component switch) and play. Headless-safe:
// the renderer reads `state()` and `stateTime()` to pose the model.
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace engine {

/// One transition of the state machine: from `from` ("*" = any state) to `to` when every
/// condition holds. Conditions: "Param" (bool true / trigger fired), "!Param" (bool false),
/// "Param>x", "Param<x", "Param==x" (floats); "StateTime>x": seconds spent in the current state.
struct AnimTransition {
  std::string from;
  std::string to;
  std::vector<std::string> when;
};

class Animator : public Component {
 public:
  struct Param {
    enum Kind { Bool, Float, Trigger } kind = Bool;
    bool b = false;
    float f = 0;
    bool fired = false;
    int fireCount = 0;  // triggers fired since creation or the last reset (for tests, dumps)
  };

  // Scene data.
  std::string controller;              // named pose set the renderer uses
  std::string defaultState = "Idle";
  std::vector<std::string> bools;      // declared parameters with their default false / 0
  std::vector<std::string> floats;
  std::vector<std::string> triggers;
  std::vector<AnimTransition> transitions;

  void setBool(const std::string& name, bool v);
  /// A bool parameter's value; false when it does not exist.
  bool getBool(const std::string& name) const;
  void setFloat(const std::string& name, float v);
  float getFloat(const std::string& name) const;
  void setTrigger(const std::string& name);
  int triggerCount(const std::string& name) const;
  /// Back to the default state with every parameter at its default.
  void reset();
  /// Restarts the current state from its beginning.
  void play();

  const std::string& state() const { return state_; }
  float stateTime() const { return stateTime_; }
  const std::map<std::string, Param>& params() const { return params_; }

  static void reflect(TypeBuilder<Animator>& t);
  void onCreate() override;
  void update() override;

 private:
  Param& param(const std::string& name, Param::Kind kind);
  bool holds(const std::string& cond) const;
  void evaluate();
  // A condition's text parsed once: every character's animator evaluates its conditions each frame.
  struct Cond {
    enum Kind { Always, Not, Flag, Eq, Gt, Lt } kind = Always;
    bool stateTime = false;  // compares the time in the current state, not a parameter
    std::string name;
    float x = 0;
    const Param* param = nullptr;  // params_ entry of `name` (null: none) as of paramsGen `gen`
    uint64_t gen = 0;
  };
  static Cond parse(const std::string& cond);
  const Param* lookup(Cond& k) const;
  mutable std::unordered_map<std::string, Cond> conds_;  // by condition text
  uint64_t paramsGen_ = 1;  // bumped whenever params_ gains or loses entries
  std::map<std::string, Param> params_;
  std::string state_;
  float stateTime_ = 0;
};

void registerAnimTypes();
}  // namespace engine
