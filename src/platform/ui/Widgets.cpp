/*
 * Gives the UI widgets their behaviour apart from drawing, and ties their fields and methods to
 * the names used in JSON data. Loading a button's `onClick` runs each binding through the
 * `FieldTraits` below, which checks the component type and method against the type registry. The
 * types that bindings name must therefore be registered before such data is loaded. A press later
 * finds the component on the target by that same type name and calls the method by name.
 */
#include "platform/ui/Widgets.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace engine {

template <>
struct FieldTraits<UIBinding> {
  static std::string typeName() { return "binding"; }
  static void load(const json& j, LoadContext& ctx, UIBinding& b) {
    if (!j.is_object()) throw FieldError("expected {target, component, method, args}, got " + describeJson(j));
    for (auto& [k, v] : j.items())
      if (k != "target" && k != "component" && k != "method" && k != "args" && k != "arg")
        throw FieldError("unknown binding key '" + k + "'");
    if (!j.contains("target") || !j.contains("component") || !j.contains("method"))
      throw FieldError("a binding needs target, component and method");
    FieldTraits<ObjectRef>::load(j["target"], ctx, b.target);
    FieldTraits<std::string>::load(j["component"], ctx, b.component);
    FieldTraits<std::string>::load(j["method"], ctx, b.method);
    b.args.clear();
    // `arg` is shorthand for one argument and goes ahead of the `args` list: arg 1 with args [2,
    // 3] gives three arguments. `dump` writes them all back as `args`.
    if (j.contains("arg")) b.args.push_back(j["arg"]);
    if (j.contains("args")) {
      if (!j["args"].is_array()) throw FieldError("args must be a list");
      for (auto& a : j["args"]) b.args.push_back(a);
    }
    // The method must exist on that component type with a fitting argument count.
    const TypeInfo* t = TypeRegistry::instance().find(b.component);
    if (!t) throw FieldError("binding names unknown component type '" + b.component + "'");
    const MethodInfo* m = t->method(b.method);
    if (!m) throw FieldError("component '" + b.component + "' has no method '" + b.method + "'");
    // Only the number of arguments is compared here, not their types.
    if (m->argTypes.size() != b.args.size()) throw FieldError("method '" + b.method + "' takes " + std::to_string(m->argTypes.size()) + " argument(s)");
  }
  static json dump(const UIBinding& b) {
    // A target that is no longer alive is written as null.
    return {{"target", b.target.alive() ? json(objectPathOf(b.target.get())) : json()},
            {"component", b.component}, {"method", b.method}, {"args", b.args}};
  }
};

// The smaller ratio wins so that the whole reference fits: 1920 x 1200 gives min(1.5, 1.67) = 1.5.
// A square window counts as landscape.
float referenceScale(int w, int h) {
  return isPortrait(w, h) ? std::min(w / 720.f, h / 1280.f) : std::min(w / 1280.f, h / 720.f);
}

// The portrait values replace all four parts together, so a portrait field left unset takes its
// own default, not the landscape value.
UIRect::Placement UIRect::placement(bool portraitWindow) const {
  if (portraitWindow && portrait) return {portraitAnchor, portraitPivot, portraitPos, portraitSize};
  return {anchor, pivot, pos, size};
}
void UIRect::reflect(TypeBuilder<UIRect>& t) {
  t.field("anchor", &UIRect::anchor).field("pivot", &UIRect::pivot).field("pos", &UIRect::pos).field("size", &UIRect::size);
  t.field("portrait", &UIRect::portrait)
      .field("portraitAnchor", &UIRect::portraitAnchor)
      .field("portraitPivot", &UIRect::portraitPivot)
      .field("portraitPos", &UIRect::portraitPos)
      .field("portraitSize", &UIRect::portraitSize);
}
Vec2 Canvas::reference(bool portraitWindow) const {
  const Vec3& r = portraitWindow && portraitReferenceSize.x > 1 && portraitReferenceSize.y > 1 ? portraitReferenceSize
                                                                                                : referenceSize;
  return r.x > 1 && r.y > 1 ? Vec2(r.x, r.y) : Vec2(1280, 720);
}
void Canvas::reflect(TypeBuilder<Canvas>& t) {
  t.field("referenceSize", &Canvas::referenceSize)
      .field("portraitReferenceSize", &Canvas::portraitReferenceSize)
      .field("order", &Canvas::order);
}
const std::string& Text::shown() const { return !touchText.empty() && Input::touchInput() ? touchText : text; }
void Text::reflect(TypeBuilder<Text>& t) {
  t.field("text", &Text::text)
      .field("touchText", &Text::touchText)
      .field("fontSize", &Text::fontSize)
      .field("color", &Text::color)
      .field("align", &Text::align);
}
float Image::shownFill() const {
  // NaN is tested first because it fails every comparison, so a clamp cannot be relied on to bring
  // it into range.
  if (std::isnan(fillAmount)) return 0;
  return clampf(fillAmount, 0, 1);
}
void Image::reflect(TypeBuilder<Image>& t) {
  t.field("color", &Image::color)
      .field("sprite", &Image::sprite)
      .field("filled", &Image::filled)
      .field("fillAmount", &Image::fillAmount)
      .field("corner", &Image::corner);
}

// True means the press was accepted, even if some bindings were skipped or failed.
bool Button::click() {
  if (!interactable || !isLive()) return false;
  if (clicking_) {
    Log::write("ui: '" + object().path() + "' was pressed again by its own bindings (a cycle); that press is ignored");
    return false;
  }
  clicking_ = true;
  // Clears the flag on every way out, exceptions included; otherwise the button would refuse all
  // later presses.
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{clicking_};
  for (const auto& b : onClick) {
    SceneObject* target = b.target.get();
    if (!target) {
      Log::write("ui: binding target of '" + object().name() + "' is gone");
      continue;
    }
    Component* comp = nullptr;
    // The scan does not stop at a match, so the last unremoved component of that type gets the
    // call.
    for (auto& c : target->components())
      if (!c->isRemoved() && c->type().name == b.component) comp = c.get();
    if (!comp) {
      Log::write("ui: '" + target->name() + "' has no " + b.component);
      continue;
    }
    // A failing handler (a host call, say) must not take the press handling down with it.
    try {
      callMethod(*comp, b.method, b.args);
    } catch (const std::exception& e) {
      Log::write("ui: " + b.component + "." + b.method + " failed: " + e.what());
    }
  }
  return true;
}
void Button::reflect(TypeBuilder<Button>& t) {
  t.field("interactable", &Button::interactable)
      .field("onClick", &Button::onClick)
      .method("Click", &Button::clickVoid)
      .method("Hide", &Button::hide);
}
// Bindings after this one in the same press still run, because `click` checks liveness only once,
// at its start.
void Button::hide() { object().setActive(false); }
void CanvasGroup::reflect(TypeBuilder<CanvasGroup>& t) { t.field("alpha", &CanvasGroup::alpha); }

// Objects without a group count as 1, so 0.5 on the object and 0.5 on its parent give 0.25. The
// product is not clamped.
float groupAlpha(const SceneObject& o) {
  float a = 1;
  for (const SceneObject* p = &o; p; p = p->parent())
    if (auto* g = p->get<CanvasGroup>()) a *= g->alpha;
  return a;
}

// These strings are the names a binding's `component` must match, so renaming one breaks data that
// uses it.
void registerUiTypes() {
  registerType<UIRect>("UIRect");
  registerType<Canvas>("Canvas");
  registerType<Text>("Text");
  registerType<Image>("Image");
  registerType<Button>("Button");
  registerType<CanvasGroup>("CanvasGroup");
}
}  // namespace engine
