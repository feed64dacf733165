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
  std::vector<AnimTransition> transitions;  // read when the animator is created and at reset()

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
  // A condition's text parsed once: every character's animator evaluates its conditions each frame.
  struct Cond {
    enum Kind { Always, Not, Flag, Eq, Gt, Lt } kind = Always;
    bool stateTime = false;  // compares the time in the current state, not a parameter
    std::string text;        // as written (a taken transition consumes the trigger of this name)
    std::string name;
    float x = 0;
    const Param* param = nullptr;  // params_ entry of `name` (null: none) as of paramsGen `gen`
    uint64_t gen = 0;
  };
  // A transition with its states as indices into stateNames_ and its conditions parsed.
  struct Step {
    int from = kAnyState;
    int to = 0;
    std::vector<Cond> when;
  };
  static constexpr int kAnyState = -2;
  static Cond parse(const std::string& cond);
  const Param* lookup(Cond& k) const;
  bool holds(Cond& k) const;
  void compile();
  int stateIndex(const std::string& name) const;
  void evaluate();
  std::vector<Step> steps_;              // transitions, compiled
  std::vector<std::string> stateNames_;  // every state a transition names
  // Per state index (the last entry: a state no transition names), the steps that may leave it
  // ("*" or that state), in transition order.
  std::vector<std::vector<Step*>> leaving_;
  bool compiled_ = false;
  int stateId_ = -1;  // state_ in stateNames_ (-1: a state no transition names)
  std::vector<Param*> triggers_;  // the trigger parameters as of paramsGen `triggersGen_`
  uint64_t triggersGen_ = 0;
  uint64_t paramsGen_ = 1;  // bumped whenever params_ gains or loses entries
  std::map<std::string, Param> params_;
  std::string state_;
  float stateTime_ = 0;
};

void registerAnimTypes();
}  // namespace engine
