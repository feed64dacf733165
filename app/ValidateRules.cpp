#include "ValidateRules.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

namespace game {
namespace {
using nlohmann::json;

std::string lower(std::string s) {
  for (char& c : s) c = char(std::tolower((unsigned char)c));
  return s;
}

bool hasTriggerBox(const json& o) {
  if (!o.contains("components")) return false;
  for (const json& c : o["components"])
    if (c.value("type", "") == "BoxCollider" && c.value("isTrigger", false)) return true;
  return false;
}

bool hasCollider(const json& o) {
  if (!o.contains("components")) return false;
  for (const json& c : o["components"])
    if (c.value("type", "").find("Collider") != std::string::npos) return true;
  return false;
}

// The exact names the runners react to, with the layer each needs (-1: any layer).
struct Literal {
  const char* name;
  int layer;
};
const Literal kLiterals[] = {{"JumpBoost", 11},   {"Slide", 12},         {"SliderBoost", 12},
                             {"SliderBoost 1", 12}, {"SliderBoost 2", 12}, {"MeshCollider", 13},
                             {"VerticalFog", -1}, {"billboard_mesh", -1}};

void walk(const json& o, const std::string& path, std::vector<std::string>& out) {
  const std::string n = o.value("name", "");
  const int layer = o.value("layer", 0);
  const std::string where = path + "/" + n;
  const Literal* exact = nullptr;
  for (const Literal& l : kLiterals)
    if (n == l.name) exact = &l;
  if (exact) {
    if (exact->layer >= 0 && layer != exact->layer)
      out.push_back(where + ": \"" + n + "\" on layer " + std::to_string(layer) + " (runners react to it only on layer " +
                    std::to_string(exact->layer) + ")");
    if (hasCollider(o) && !hasTriggerBox(o))
      out.push_back(where + ": \"" + n + "\" is solid; runners pass through it, so it must be a trigger volume");
  } else {
    for (const Literal& l : kLiterals) {
      const std::string ln = lower(l.name);
      if (hasCollider(o) && lower(n).rfind(ln, 0) == 0)
        out.push_back(where + ": \"" + n + "\" looks like \"" + l.name + "\" but no runner reacts to that name");
    }
  }
  for (int want : {11, 12, 13})
    if (layer == want && !(exact && exact->layer == want))
      out.push_back(where + ": layer " + std::to_string(want) + " holds only " +
                    (want == 11 ? "\"JumpBoost\"" : want == 12 ? "the slide group" : "\"MeshCollider\""));
  if (layer == 14) out.push_back(where + ": layer 14 is the finish line's; a piece never carries it");
  if (o.contains("children"))
    for (const json& c : o["children"]) walk(c, where, out);
}

const json* directChild(const json& piece, const std::string& name) {
  if (!piece.contains("children")) return nullptr;
  for (const json& c : piece["children"])
    if (c.value("name", "") == name) return &c;
  return nullptr;
}

size_t childCount(const json* o) { return o && o->contains("children") ? (*o)["children"].size() : 0; }
}  // namespace

std::vector<std::string> checkPieceNames(const json& piece, bool pool, int chased) {
  std::vector<std::string> out;
  for (const json& c : piece.value("children", json::array())) walk(c, "", out);
  static const json kNone = json::array();
  const json& children = piece.contains("children") ? piece["children"] : kNone;
  int ends = 0;
  const json* respawns = nullptr;
  for (const json& c : children) {
    ends += c.value("name", "") == "END";
    if (c.value("tag", "") == "Respawn") respawns = &c;
  }
  if (ends != 1) out.push_back(": " + std::to_string(ends) + " direct children named \"END\" (needs exactly one)");
  if (childCount(respawns) == 0) out.push_back(": no spawn points under an object tagged \"Respawn\"");
  if (childCount(directChild(piece, "Spawns")) == 0) out.push_back(": no \"Spawns\" object with spawn points");
  if (!directChild(piece, "VerticalFog")) out.push_back(": no \"VerticalFog\" under the piece");
  if (pool && int(childCount(directChild(piece, "Blocks"))) < chased)
    out.push_back(": \"Blocks\" has " + std::to_string(childCount(directChild(piece, "Blocks"))) +
                  " markers, the race places " + std::to_string(chased) + " chased runners");
  return out;
}

namespace {
const float kFogTest = 1.4f;  // a runner is put back once its centre is within 1.5 above the fog

// Something at (x, z) that stops a runner or that it lands on above the fog: a roof at any
// height (a drop onto a lower roof is no fall), a railing or a wall.
bool supported(const CourseView& v, float x, float z, float fogTop) {
  for (const CourseBox& b : v.boxes)
    if ((b.kind == Feature::Roof || b.kind == Feature::Barrier || b.kind == Feature::Wall) && x >= b.lo.x &&
        x <= b.hi.x && z >= b.lo.z && z <= b.hi.z && b.hi.y > fogTop + 1)
      return true;
  return false;
}

bool railingAt(const CourseView& v, float x, float z) {
  for (const CourseBox& b : v.boxes)
    if (b.kind == Feature::Barrier && x >= b.lo.x && x <= b.hi.x && z >= b.lo.z && z <= b.hi.z) return true;
  return false;
}

bool killBeside(const CourseView& v, float x, float z, float top) {
  for (const CourseBox& b : v.boxes)
    if (b.kind == Feature::Kill && z >= b.lo.z && z <= b.hi.z && b.lo.y <= top + 1 && b.hi.y >= top + 1 &&
        std::min(std::fabs(x - b.lo.x), std::fabs(x - b.hi.x)) < 1.2f)
      return true;
  return false;
}

const SpawnPoint* nearest(const CourseView& v, const engine::Vec3& p, bool player,
                          const std::vector<engine::Vec3>& extra, engine::Vec3& at) {
  const SpawnPoint* best = nullptr;
  float bd = std::numeric_limits<float>::max();
  for (const SpawnPoint& s : v.spawns) {
    if (player ? !s.player : !s.ai) continue;
    const float d = glm::length(s.at - p);
    if (d < bd) {
      bd = d;
      best = &s;
      at = s.at;
    }
  }
  if (player)
    for (const engine::Vec3& e : extra)
      if (glm::length(e - p) < bd) {
        bd = glm::length(e - p);
        at = e;
        best = &v.spawns.front();
      }
  return best;
}
}  // namespace

std::vector<CoverageFinding> checkSpawnCoverage(const CourseView& v, float endZ,
                                                const std::vector<engine::Vec3>& nextSpawns, int* fallPoints) {
  std::vector<CoverageFinding> out;
  float fogTop = -1e9f;
  for (const CourseBox& b : v.boxes)
    if (b.kind == Feature::Fog) fogTop = std::max(fogTop, b.hi.y);
  int count = 0;
  // Tests one point where a runner leaves the roof against the points where it is put back.
  auto test = [&](const engine::Vec3& edge, const std::vector<engine::Vec3>& tests, bool player) {
    ++count;
    for (const engine::Vec3& t : tests) {
      engine::Vec3 at;
      if (!nearest(v, t, player, nextSpawns, at)) {
        out.push_back({player ? "player" : "AI", edge, t, engine::Vec3(0)});
        return;
      }
      if (at.z > edge.z + 0.01f) {
        out.push_back({player ? "player" : "AI", edge, t, at});
        return;
      }
    }
  };
  for (const CourseBox& b : v.boxes) {
    if (b.kind != Feature::Roof || b.hi.z > endZ + 0.01f) continue;
    const float top = b.hi.y;
    // The far edge: a runner that falls short drops into the gap down to the next building's face.
    for (float x = b.lo.x + 0.4f; x <= b.hi.x - 0.4f; x += 0.5f) {
      if (supported(v, x, b.hi.z + 0.3f, fogTop) || railingAt(v, x, b.hi.z - 0.3f)) continue;
      float face = std::min(b.hi.z + 12, endZ + 1.5f);  // the next piece starts 1.5 past END
      for (const CourseBox& n : v.boxes)
        if (n.kind == Feature::Roof && n.lo.z >= b.hi.z - 0.01f && x >= n.lo.x && x <= n.hi.x) face = std::min(face, n.lo.z);
      std::vector<engine::Vec3> tests;
      for (float z = b.hi.z; z <= face; z += 0.5f) tests.push_back({x, fogTop + kFogTest, z});
      for (bool player : {true, false}) test({x, top, b.hi.z}, tests, player);
    }
    // The side edges: open ones drop into the fog (with up to 3 units of run-on); a kill zone
    // beside the edge puts the player's runner back from the roof itself.
    for (float side : {-1.f, 1.f}) {
      const float ex = side < 0 ? b.lo.x : b.hi.x;
      for (float z = b.lo.z + 0.25f; z < b.hi.z; z += 0.5f) {
        // A railing beyond the edge, or one standing on it, keeps runners on the roof.
        if (supported(v, ex + side * 0.2f, z, fogTop) || railingAt(v, ex - side * 0.2f, z)) continue;
        std::vector<engine::Vec3> fogTests;
        for (float dz = 0; dz <= 3; dz += 0.5f) fogTests.push_back({ex + side * 0.5f, fogTop + kFogTest, z + dz});
        test({ex, top, z}, fogTests, false);
        if (killBeside(v, ex - side * 0.9f, z, top))
          test({ex, top, z}, {{ex - side * 0.9f, top + 1, z}}, true);
        else
          test({ex, top, z}, fogTests, true);
      }
    }
  }
  // Hot lanes and edge strips: from every point of a roof where a kill zone catches the player's
  // runner (within 1 of the face its side ray meets), it is put back no further on.
  for (const CourseBox& k : v.boxes) {
    if (k.kind != Feature::Kill || k.hi.z > endZ + 0.01f) continue;
    const float face = k.killSide > 0 ? k.lo.x : k.hi.x;
    for (float off : {0.2f, 0.5f, 0.8f}) {
      const float x = face - float(k.killSide) * off;
      for (float z = k.lo.z + 0.25f; z < k.hi.z; z += 0.5f) {
        float top;
        if (!v.groundAt(x, z, 0, k.hi.y, top) || top + 1 < k.lo.y || top + 1 > k.hi.y) continue;
        test({x, top, z}, {{x, top + 1, z}}, true);
      }
    }
  }
  if (fallPoints) *fallPoints = count;
  return out;
}
}  // namespace game
