#pragma once
// Builds scene objects from JSON (format: docs/scene-format.md). A broken file fails as a whole
// with one SceneError naming the file, the object path and the field; nothing half-built runs.
#include <functional>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {
using json = nlohmann::json;
class SceneObject;
class World;
struct Template;

struct SceneError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

/// Objects nested deeper than this are refused (stack and dump paths stay bounded).
inline constexpr int kMaxSceneDepth = 256;
/// One load or one template copy makes at most this many objects (templates copying each other).
inline constexpr size_t kMaxSceneObjects = 200000;
/// The physics step a scene may set, in seconds (the message in SceneLoader.cpp names them).
inline constexpr double kMinFixedDeltaTime = 0.001;
inline constexpr double kMaxFixedDeltaTime = 0.1;

class SceneLoader {
 public:
  explicit SceneLoader(World& w) : world_(w) {}
  /// Reads a scene file: its templates join the library, its objects become the scene's roots.
  /// Throws SceneError (and leaves the world as it was) on any fault. `beforeLink` runs once the
  /// new scene is built and checked, right before it joins the world (a reload unloads there).
  void loadSceneFile(const std::string& path, const std::function<void()>& beforeLink = nullptr);
  /// Same, from JSON text already in memory (`file` names it in messages).
  void loadSceneJson(const std::string& text, const std::string& file);
  /// Reads a file of templates ({"templates": {...}}) into the library.
  void loadTemplateFile(const std::string& path);
  /// Copies a template under `parent` (nullptr: a root) with its own local placement.
  SceneObject& instantiate(const Template& t, SceneObject* parent);

 private:
  void loadSceneNode(const json& j, const std::string& file, const std::function<void()>& beforeLink);
  World& world_;
};
}  // namespace engine
