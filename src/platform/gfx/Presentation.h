#pragma once
// What the engine must be told about a game to draw it and to take its input. The game fills
// the registry once at start-up; the renderer, the window and the desktop host stand-in read it.
// The engine itself names nothing of the game: every object name, layer meaning, control, bone
// prefix, animator state and host method below is data the game gives.
//
//   looks       how static colliders without a Shape are drawn, by object name or name prefix
//               (ASCII case-insensitive) or by layer; the first rule that matches wins
//   bindings    keys that press named controls (once per press, or every frame while held) or
//               quit the window; the first binding of a key that takes the press wins
//   poses       per animation controller: the humanoid rig's bone prefix, which pose each
//               animator state stands for, and the parameters that steer the poses
//   sprites     sprite swaps: an Image of sprite A whose Animator holds bool B is drawn as C
//   host        the stand-in host's methods by name and what each stands for
//   backdrop    the procedural city around the colliders whose look anchors it (gfx/Backdrop.h)
//   outline     objects whose posed model is drawn with an outline (say, the one the camera follows)
//   near fade   bodies between the camera and the object it is about, close to the lens, fade out
// Headless-safe (no GL): the simulator and tests read it as the window does.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Input.h"
#include "platform/core/Math.h"
#include "platform/gfx/Backdrop.h"

namespace engine {
class SceneObject;
class Animator;

/// Surface patterns the lit shader adds on top of the colour.
enum class Pattern { None = 0, Windows = 1, Fog = 2, Checker = 3, Stripes = 4 };

/// How a static collider without a Shape is drawn.
struct Look {
  /// One colour per object, chosen by a hash of its name and position (one entry: always that).
  std::vector<Vec4> palette{{0.70f, 0.70f, 0.72f, 1}};
  Pattern pattern = Pattern::None;
  float emissive = 0;            // 0..1, glows without light
  bool drawTrigger = false;      // drawn even when the collider is a trigger (a visible gate)
  bool cloudLayer = false;       // drawn as a wide cloud layer at the top of its box, nothing else
  bool shadowsPass = false;      // blob-shadow rays pass through it (layer rules only)
  bool receivesShadows = true;   // a blob shadow that would land on it is not drawn
  bool anchorsBackdrop = false;  // the backdrop city is laid out around it and keeps clear of it
  /// > 0: see-through up close, fading in from the camera out to this distance (a curtain the
  /// camera passes through, or stops just behind, never fills the view).
  float nearFade = 0;
};

struct LookRule {
  enum class Match { Name, NamePrefix, Layer };
  Match match = Match::Name;
  std::string name;  // Name, NamePrefix
  int layer = -1;    // Layer
  Look look;
  bool matches(const SceneObject& o) const;
};

/// A key bound to a named control (the object name of a Button) or to quitting the window.
struct KeyBinding {
  enum class Action { Press, Hold, Quit, Pause };  // Pause opens or closes the host's pause overlay
  Key key = Key::Enter;
  Action action = Action::Press;  // Press: once per key press; Hold: every frame while held
  std::string control;            // Press, Hold
};

/// Procedural poses of a humanoid bone tree (see render/HumanoidPose.h).
enum class PoseKind { Idle, Run, Jump, Over, Climb, WallRunLeft, WallRunRight, Air, Wave, ShowWrists };

/// The pose of that name ("Idle", "Run", "Wave"... as the enumerators read); false for any other.
bool poseKindFromName(std::string_view name, PoseKind& out);

/// How one animation controller's states map to humanoid poses.
struct PoseSet {
  std::string bonePrefix;  // bone objects are named prefix + "Hips", prefix + "LeftArm"...
  /// Animator state -> pose. A state not listed falls back to `flags`, then to `speed`.
  std::vector<std::pair<std::string, PoseKind>> states;
  /// Bool parameter held -> pose, tried in order.
  std::vector<std::pair<std::string, PoseKind>> flags;
  std::string speed;        // float: running speed step; > 0 means Run when nothing else applies
  std::string jumpVariant;  // float: which jump (0..8)
  std::string overVariant;  // float: below 2.5 a slide, else which vault (3..7)
  /// A humanoid whose body (on the model or above it) sinks faster than this, units/s, is off its
  /// feet whatever its state says: a pose of `fallsFrom` shows as Air. 0: never.
  float fallSpeed = 0;
  std::vector<PoseKind> fallsFrom;
};

/// An Image of sprite `sprite` whose Animator holds the bool `flag` is drawn as `shown`.
struct SpriteSwap {
  std::string sprite, flag, shown;
};

/// What a stand-in host method stands for.
enum class HostStandIn { Interstitial };

class Presentation {
 public:
  /// Forgets everything registered (tests, a second registration).
  void clear();

  void addLook(LookRule r) { looks_.push_back(std::move(r)); }
  /// The look of objects that no rule matches.
  void setDefaultLook(const Look& l) { default_ = l; }
  /// The first rule that matches `o`, else the default look.
  const Look& lookOf(const SceneObject& o) const;
  /// Layers that blob-shadow rays see (every layer but those of `shadowsPass` layer rules).
  uint32_t shadowRayLayers() const;

  void bind(KeyBinding b) { bindings_.push_back(std::move(b)); }
  const std::vector<KeyBinding>& bindings() const { return bindings_; }

  /// Poses for animators whose controller is `controller` ("" for every other controller).
  void setPoses(const std::string& controller, PoseSet s);
  /// The pose set of `a`'s controller, else the "" set, else nullptr (not a humanoid).
  const PoseSet* posesOf(const Animator& a) const;

  void addSpriteSwap(SpriteSwap s) { swaps_.push_back(std::move(s)); }
  /// The sprite drawn for an Image of `sprite` with animator `a` (`sprite` when no swap applies).
  const std::string& spriteShown(const std::string& sprite, const Animator* a) const;

  void addHostMethod(const std::string& name, HostStandIn kind) { hostMethods_.emplace_back(name, kind); }
  /// The stand-in of host method `name`; false when the game registered none of that name.
  bool hostMethod(std::string_view name, HostStandIn& kind) const;

  /// The city drawn around the course (off unless the game sets one).
  void setBackdrop(BackdropStyle s) { backdrop_ = std::move(s); }
  const BackdropStyle& backdrop() const { return backdrop_; }

  /// Humanoid models under an object of exactly this name get an outline of `color` (rgb) about
  /// `pixels` wide at any distance; "" (the default) outlines nothing.
  void setOutline(std::string objectName, Vec3 color, float pixels) {
    outlineName_ = std::move(objectName);
    outlineColor_ = color;
    outlinePixels_ = pixels;
  }
  const std::string& outlineName() const { return outlineName_; }
  Vec3 outlineColor() const { return outlineColor_; }
  float outlinePixels() const { return outlinePixels_; }

  /// Bodies (objects with a Rigidbody) nearer the main camera than the object of exactly this
  /// name, and within `distance` units of the camera, are drawn fading out towards it, with
  /// everything under them (their labels) and their shadows: nothing standing by the lens
  /// covers a corner of the view. Drawing only. "" (the default) fades nothing.
  void setNearFade(std::string focusName, float distance) {
    nearFadeFocus_ = std::move(focusName);
    nearFadeDistance_ = distance;
  }
  const std::string& nearFadeFocus() const { return nearFadeFocus_; }
  float nearFadeDistance() const { return nearFadeDistance_; }

 private:
  std::vector<LookRule> looks_;
  Look default_;
  std::vector<KeyBinding> bindings_;
  std::vector<std::pair<std::string, PoseSet>> poses_;
  std::vector<SpriteSwap> swaps_;
  std::vector<std::pair<std::string, HostStandIn>> hostMethods_;
  BackdropStyle backdrop_;
  std::string outlineName_;
  Vec3 outlineColor_{1};
  float outlinePixels_ = 2.5f;
  std::string nearFadeFocus_;
  float nearFadeDistance_ = 0;
};

/// The process's registry: filled by the game at start-up, read by the renderer, the window and
/// the stand-ins.
Presentation& presentation();

/// ASCII case-insensitive "text begins with prefix" (independent of the C locale).
bool startsWithAsciiNoCase(std::string_view text, std::string_view prefix);
}  // namespace engine
