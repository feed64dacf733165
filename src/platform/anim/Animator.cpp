#include "platform/anim/Animator.h"

#include <cstdlib>

#include "platform/core/World.h"

namespace engine {

template <>
struct FieldTraits<AnimTransition> {
  static std::string typeName() { return "transition"; }
  static void load(const json& j, LoadContext& ctx, AnimTransition& t) {
    if (!j.is_object()) throw FieldError("expected {from, to, when}, got " + describeJson(j));
    for (auto& [k, v] : j.items())
      if (k != "from" && k != "to" && k != "when") throw FieldError("unknown transition key '" + k + "'");
    FieldTraits<std::string>::load(j.value("from", json("*")), ctx, t.from);
    if (!j.contains("to")) throw FieldError("transition without 'to'");
    FieldTraits<std::string>::load(j["to"], ctx, t.to);
    FieldTraits<std::vector<std::string>>::load(j.value("when", json::array()), ctx, t.when);
  }
  static json dump(const AnimTransition& t) { return {{"from", t.from}, {"to", t.to}, {"when", t.when}}; }
};

void Animator::reflect(TypeBuilder<Animator>& t) {
  t.field("controller", &Animator::controller)
      .field("defaultState", &Animator::defaultState)
      .field("bools", &Animator::bools)
      .field("floats", &Animator::floats)
      .field("triggers", &Animator::triggers)
      .field("transitions", &Animator::transitions);
}

void Animator::onCreate() { reset(); }

Animator::Param& Animator::param(const std::string& name, Param::Kind kind) {
  auto it = params_.find(name);
  if (it == params_.end()) {
    Param p;
    p.kind = kind;
    it = params_.emplace(name, p).first;
    ++paramsGen_;
  }
  return it->second;
}

void Animator::setBool(const std::string& name, bool v) { param(name, Param::Bool).b = v; }
bool Animator::getBool(const std::string& name) const {
  auto it = params_.find(name);
  return it != params_.end() && it->second.b;
}
void Animator::setFloat(const std::string& name, float v) { param(name, Param::Float).f = v; }
float Animator::getFloat(const std::string& name) const {
  auto it = params_.find(name);
  return it != params_.end() ? it->second.f : 0.f;
}
void Animator::setTrigger(const std::string& name) {
  Param& p = param(name, Param::Trigger);
  p.fired = true;
  ++p.fireCount;
}
int Animator::triggerCount(const std::string& name) const {
  auto it = params_.find(name);
  return it != params_.end() ? it->second.fireCount : 0;
}

void Animator::reset() {
  params_.clear();
  ++paramsGen_;
  for (auto& n : bools) param(n, Param::Bool);
  for (auto& n : floats) param(n, Param::Float);
  for (auto& n : triggers) param(n, Param::Trigger);
  state_ = defaultState;
  stateTime_ = 0;
  compiled_ = false;
}

void Animator::play() { stateTime_ = 0; }

Animator::Cond Animator::parse(const std::string& c) {
  Cond k;
  if (c.empty()) return k;
  if (c[0] == '!') {
    k.kind = Cond::Not;
    k.text = c;
    k.name = c.substr(1);
    return k;
  }
  for (const char* op : {"==", ">", "<"}) {
    auto pos = c.find(op);
    if (pos == std::string::npos) continue;
    k.kind = op[0] == '=' ? Cond::Eq : op[0] == '>' ? Cond::Gt : Cond::Lt;
    k.text = c;
    k.name = c.substr(0, pos);
    // "StateTime" is the time spent in the current state (an exit time for one-shot states).
    k.stateTime = k.name == "StateTime";
    k.x = std::strtof(c.c_str() + pos + std::string(op).size(), nullptr);
    return k;
  }
  k.kind = Cond::Flag;
  k.text = c;
  k.name = c;
  return k;
}

const Animator::Param* Animator::lookup(Cond& k) const {
  if (k.gen != paramsGen_) {
    auto it = params_.find(k.name);
    k.param = it != params_.end() ? &it->second : nullptr;
    k.gen = paramsGen_;
  }
  return k.param;
}

bool Animator::holds(Cond& k) const {
  switch (k.kind) {
    case Cond::Always:
      return true;
    case Cond::Not: {
      const Param* p = lookup(k);
      return !(p && p->b);
    }
    case Cond::Flag: {
      const Param* p = lookup(k);
      if (!p) return false;
      return p->kind == Param::Trigger ? p->fired : p->b;
    }
    default: {
      const Param* p = k.stateTime ? nullptr : lookup(k);
      const float v = k.stateTime ? stateTime_ : p ? p->f : 0.f;
      if (k.kind == Cond::Eq) return v == k.x;
      return k.kind == Cond::Gt ? v > k.x : v < k.x;
    }
  }
}

int Animator::stateIndex(const std::string& name) const {
  for (size_t i = 0; i < stateNames_.size(); ++i)
    if (stateNames_[i] == name) return int(i);
  return -1;
}

void Animator::compile() {
  steps_.clear();
  stateNames_.clear();
  auto intern = [&](const std::string& name) {
    const int i = stateIndex(name);
    if (i >= 0) return i;
    stateNames_.push_back(name);
    return int(stateNames_.size()) - 1;
  };
  for (const auto& t : transitions) {
    Step s;
    s.from = t.from == "*" ? kAnyState : intern(t.from);
    s.to = intern(t.to);
    for (auto& c : t.when) s.when.push_back(parse(c));
    steps_.push_back(std::move(s));
  }
  leaving_.assign(stateNames_.size() + 1, {});
  for (Step& s : steps_)
    for (size_t i = 0; i < leaving_.size(); ++i)
      if (s.from == kAnyState || s.from == int(i)) leaving_[i].push_back(&s);
  stateId_ = stateIndex(state_);
  compiled_ = true;
}

// Equal names are equal indices, so this takes the first transition whose source is the state
// (or any), whose target is another state and whose conditions all hold, as by name.
void Animator::evaluate() {
  if (!compiled_) compile();
  for (Step* step : leaving_[stateId_ < 0 ? stateNames_.size() : size_t(stateId_)]) {
    Step& s = *step;
    if (s.to == stateId_) continue;
    bool ok = true;
    for (auto& c : s.when) ok = ok && holds(c);
    if (!ok) continue;
    stateId_ = s.to;
    state_ = stateNames_[size_t(s.to)];
    stateTime_ = 0;
    for (auto& c : s.when) {  // a transition consumes the triggers it used
      auto it = params_.find(c.text);
      if (it != params_.end() && it->second.kind == Param::Trigger) it->second.fired = false;
    }
    break;
  }
}

void Animator::update() {
  evaluate();
  stateTime_ += world().clock().frameDeltaTime();
  // Triggers that no transition consumed this frame are dropped, as a real controller would.
  if (triggersGen_ != paramsGen_) {
    triggers_.clear();
    for (auto& [n, p] : params_)
      if (p.kind == Param::Trigger) triggers_.push_back(&p);
    triggersGen_ = paramsGen_;
  }
  for (Param* p : triggers_) p->fired = false;
}

void registerAnimTypes() { registerType<Animator>("Animator"); }
}  // namespace engine
