#pragma once
// UI widgets as state (drawn by render/, usable headless): layout rectangle, text label,
// image with fill fraction and replaceable picture, button with interactable flag and click
// bindings, canvas group alpha.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"

namespace engine {

/// Event the window publishes when a pointer click (mouse or finger) lands on a live button.
inline constexpr const char* kButtonPressed = "buttonPressed";

/// True when a window of w x h pixels is laid out in portrait (taller than wide).
inline bool isPortrait(int w, int h) { return h > w; }
/// Reference-to-window scale of the default reference sizes (1280 x 720 landscape, 720 x 1280
/// portrait): what drawing outside a canvas (labels, host placeholders) scales by.
float referenceScale(int w, int h);

/// Screen placement in reference pixels, anchored to the parent rectangle.
/// anchor (0,0) = bottom left, (1,1) = top right; `pos` offsets the pivot from the anchor.
/// With `portrait` set, a portrait window uses the portrait* placement instead.
class UIRect : public Component {
 public:
  Vec3 anchor{0.5f, 0.5f, 0};
  Vec3 pivot{0.5f, 0.5f, 0};
  Vec3 pos{0};
  Vec3 size{100, 100, 0};
  bool portrait = false;
  Vec3 portraitAnchor{0.5f, 0.5f, 0};
  Vec3 portraitPivot{0.5f, 0.5f, 0};
  Vec3 portraitPos{0};
  Vec3 portraitSize{100, 100, 0};
  /// The placement for the window's orientation.
  struct Placement {
    Vec3 anchor, pivot, pos, size;
  };
  Placement placement(bool portraitWindow) const;
  static void reflect(TypeBuilder<UIRect>& t);
};

/// Root of a UI tree, scaled from the reference size to the window (the largest scale at which
/// the reference rectangle fits). A portrait window uses `portraitReferenceSize` when it is set
/// (both sides > 1), else the landscape one.
class Canvas : public Component {
 public:
  Vec3 referenceSize{1280, 720, 0};
  Vec3 portraitReferenceSize{0, 0, 0};
  int order = 0;
  /// Reference size for the window's orientation (1280 x 720 when unset or degenerate).
  Vec2 reference(bool portraitWindow) const;
  static void reflect(TypeBuilder<Canvas>& t);
};

class Text : public Component {
 public:
  std::string text;
  /// Said instead of `text` while the player plays by touch (Input::touchInput), for words
  /// that name keys a phone does not have; "" = `text` always.
  std::string touchText;
  float fontSize = 32;  // reference pixels
  Color color{1, 1, 1, 1};
  std::string align = "center";  // "left", "center", "right"
  /// What the label shows now: `touchText` while the player plays by touch and it is set.
  const std::string& shown() const;
  static void reflect(TypeBuilder<Text>& t);
};

class Image : public Component {
 public:
  Color color{1, 1, 1, 1};  // tint
  std::string sprite;        // picture name ("" = plain rectangle)
  bool filled = false;       // drawn by fill fraction (horizontal)
  float fillAmount = 1;      // as set; shown clamped
  float corner = 0;          // rounded corner radius, reference pixels
  /// The fraction shown: fillAmount clamped to 0..1 (NaN shows empty).
  float shownFill() const;
  static void reflect(TypeBuilder<Image>& t);
};

/// A control binding: on click, call `method` with `args` on the `component` of `target`.
struct UIBinding {
  ObjectRef target;
  std::string component;
  std::string method;
  std::vector<json> args;
};

class Button : public Component {
 public:
  bool interactable = true;
  std::vector<UIBinding> onClick;
  /// Runs every binding in order (only while interactable, live and active); false if ignored.
  /// A binding that leads back to a press of this button (itself, or two buttons clicking each
  /// other) is a cycle: that inner press is refused with a log line.
  bool click();
  void clickVoid() { click(); }
  /// Deactivates the button's own object (a control that puts itself away once used).
  void hide();
  static void reflect(TypeBuilder<Button>& t);

 private:
  bool clicking_ = false;  // inside click(): a binding that clicks this button again is a cycle
};

class CanvasGroup : public Component {
 public:
  float alpha = 1;
  static void reflect(TypeBuilder<CanvasGroup>& t);
};

/// Effective alpha of an object: product of the CanvasGroup alphas on it and its ancestors.
float groupAlpha(const SceneObject& o);

void registerUiTypes();
}  // namespace engine
