/*
 * Answers lookups against lists that the game fills through one process-wide registry. Looks and
 * sprite swaps are scanned in the order they were added and the first hit wins, so specific rules
 * must be added before general ones. Pose sets are keyed by controller name, with the empty name
 * as fallback. Failed lookups give a default, the input itself, null or false.
 */
#include "platform/gfx/Presentation.h"

#include "platform/anim/Animator.h"
#include "platform/core/SceneObject.h"

namespace engine {
namespace {
char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }
}  // namespace

bool startsWithAsciiNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (asciiLower(text[i]) != asciiLower(prefix[i])) return false;
  return true;
}

bool LookRule::matches(const SceneObject& o) const {
  switch (match) {
    case Match::Name: return o.name() == name;
    case Match::NamePrefix: return startsWithAsciiNoCase(o.name(), name);
    case Match::Layer: return o.layer() == layer;
  }
  return false;
}

void Presentation::clear() { *this = Presentation(); }

// The reference points into the registry, so adding a look or calling clear() can invalidate it.
const Look& Presentation::lookOf(const SceneObject& o) const {
  for (const LookRule& r : looks_)
    if (r.matches(o)) return r.look;
  return default_;
}

uint32_t Presentation::shadowRayLayers() const {
  uint32_t mask = ~0u;
  // The range test skips the default layer of -1 and keeps the shift defined. A shadowsPass rule
  // for layer 3 clears bit 3, leaving 0xFFFFFFF7.
  for (const LookRule& r : looks_)
    if (r.match == LookRule::Match::Layer && r.look.shadowsPass && r.layer >= 0 && r.layer < 32)
      mask &= ~(1u << r.layer);
  return mask;
}

void Presentation::setPoses(const std::string& controller, PoseSet s) {
  for (auto& [name, set] : poses_)
    if (name == controller) {
      // Replacing in place keeps one entry per controller, so posesOf() cannot meet an outdated
      // set.
      set = std::move(s);
      return;
    }
  poses_.emplace_back(controller, std::move(s));
}

const PoseSet* Presentation::posesOf(const Animator& a) const {
  const PoseSet* fallback = nullptr;
  for (const auto& [name, set] : poses_) {
    if (name == a.controller) return &set;
    // Only remembered, since an exact match may still follow later in the list.
    if (name.empty()) fallback = &set;
  }
  return fallback;
}

// Swaps do not chain. Without a match the result is the caller's own string, which must outlive
// the returned reference.
const std::string& Presentation::spriteShown(const std::string& sprite, const Animator* a) const {
  if (a)
    for (const SpriteSwap& s : swaps_)
      if (s.sprite == sprite && a->getBool(s.flag)) return s.shown;
  return sprite;
}

bool Presentation::hostMethod(std::string_view name, HostStandIn& kind) const {
  for (const auto& [n, k] : hostMethods_)
    if (n == name) {
      kind = k;
      return true;
    }
  return false;
}

Presentation& presentation() {
  static Presentation p;
  return p;
}
bool poseKindFromName(std::string_view name, PoseKind& out) {
  static constexpr std::pair<std::string_view, PoseKind> kNames[] = {
      {"Idle", PoseKind::Idle},     {"Run", PoseKind::Run},     {"Jump", PoseKind::Jump},
      {"Over", PoseKind::Over},     {"Climb", PoseKind::Climb}, {"WallRunLeft", PoseKind::WallRunLeft},
      {"WallRunRight", PoseKind::WallRunRight}, {"Air", PoseKind::Air}, {"Wave", PoseKind::Wave},
      {"ShowWrists", PoseKind::ShowWrists}};
  for (const auto& [n, k] : kNames)
    if (n == name) {
      out = k;
      return true;
    }
  return false;
}
}  // namespace engine
