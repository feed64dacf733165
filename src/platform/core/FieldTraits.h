#pragma once
// How each field type is read from scene data and written to dumps.
// References (objects, components, templates) are resolved by LoadContext after the tree is built.
#include <functional>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/Math.h"

namespace engine {
using json = nlohmann::json;
class SceneObject;
class Component;
struct Template;

/// A field value that does not fit its field (the loader adds file and object path).
struct FieldError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

/// Reference to a stored object template, by name.
struct TemplateRef {
  const Template* tpl = nullptr;
  std::string name;
  explicit operator bool() const { return tpl != nullptr; }
};

/// Resolves references while a file or template copy is loaded. Without a loader attached
/// (method arguments), reference fields cannot be given.
class LoadContext {
 public:
  virtual ~LoadContext() = default;
  /// Queues a resolution to run once every object of the load exists.
  virtual void defer(std::function<void(LoadContext&)> fn) { throw FieldError("references are not allowed here"); }
  /// Object by path from the load's top level ("Canvas/Panel"); throws FieldError if none.
  virtual SceneObject* resolveObject(const std::string& path) { throw FieldError("no object scope"); }
  virtual const Template* resolveTemplate(const std::string& name) { throw FieldError("no template library"); }
  /// The component of the given object that has type `typeName`, or throws.
  Component* resolveComponent(const std::string& path, const std::type_info& type,
                              const std::function<bool(Component*)>& isKind);
};

std::string objectPathOf(const SceneObject* o);
std::string describeJson(const json& j);

/// Reals in scene data and method arguments stay within this magnitude: no game quantity comes
/// near it, and past it a float step exceeds a unit (a position of 1e39 would load as infinity).
inline constexpr double kMaxDataReal = 1e6;
/// A JSON number as a float, or FieldError when it is out of range.
inline float dataReal(const json& j) {
  const double d = j.get<double>();
  if (!(d >= -kMaxDataReal && d <= kMaxDataReal))
    throw FieldError("number " + j.dump() + " is out of range (at most 1e6 either way)");
  return float(d);
}

template <class T, class Enable = void>
struct FieldTraits;

template <>
struct FieldTraits<float> {
  static std::string typeName() { return "float"; }
  static void load(const json& j, LoadContext&, float& v) {
    if (!j.is_number()) throw FieldError("expected a number, got " + describeJson(j));
    v = dataReal(j);
  }
  static json dump(float v) { return v; }
};
template <>
struct FieldTraits<int> {
  static std::string typeName() { return "int"; }
  static void load(const json& j, LoadContext&, int& v) {
    if (!j.is_number_integer()) throw FieldError("expected an integer, got " + describeJson(j));
    const auto x = j.get<int64_t>();
    if (x < INT32_MIN || x > INT32_MAX) throw FieldError("integer out of range");
    v = static_cast<int>(x);
  }
  static json dump(int v) { return v; }
};
template <>
struct FieldTraits<bool> {
  static std::string typeName() { return "bool"; }
  static void load(const json& j, LoadContext&, bool& v) {
    if (!j.is_boolean()) throw FieldError("expected true or false, got " + describeJson(j));
    v = j.get<bool>();
  }
  static json dump(bool v) { return v; }
};
template <>
struct FieldTraits<std::string> {
  static std::string typeName() { return "string"; }
  static void load(const json& j, LoadContext&, std::string& v) {
    if (!j.is_string()) throw FieldError("expected a string, got " + describeJson(j));
    v = j.get<std::string>();
  }
  static json dump(const std::string& v) { return v; }
};
template <>
struct FieldTraits<Vec3> {
  static std::string typeName() { return "vec3"; }
  static void load(const json& j, LoadContext&, Vec3& v) {
    if (!j.is_array() || j.size() != 3 || !j[0].is_number() || !j[1].is_number() || !j[2].is_number())
      throw FieldError("expected [x, y, z], got " + describeJson(j));
    v = Vec3(dataReal(j[0]), dataReal(j[1]), dataReal(j[2]));
  }
  static json dump(const Vec3& v) { return json::array({v.x, v.y, v.z}); }
};
template <>
struct FieldTraits<Vec4> {
  static std::string typeName() { return "color"; }
  static void load(const json& j, LoadContext&, Vec4& v) {
    if (!j.is_array() || (j.size() != 4 && j.size() != 3)) throw FieldError("expected [r, g, b, a], got " + describeJson(j));
    for (auto& e : j)
      if (!e.is_number()) throw FieldError("expected [r, g, b, a], got " + describeJson(j));
    v = Vec4(dataReal(j[0]), dataReal(j[1]), dataReal(j[2]), j.size() == 4 ? dataReal(j[3]) : 1.f);
  }
  static json dump(const Vec4& v) { return json::array({v.x, v.y, v.z, v.w}); }
};
template <>
struct FieldTraits<ObjectRef> {
  static std::string typeName() { return "object"; }
  static void load(const json& j, LoadContext& ctx, ObjectRef& v) {
    if (j.is_null()) {
      v = ObjectRef();
      return;
    }
    if (!j.is_string()) throw FieldError("expected an object path, got " + describeJson(j));
    ctx.defer([&v, p = j.get<std::string>()](LoadContext& c) { v = ObjectRef(c.resolveObject(p)); });
  }
  static json dump(const ObjectRef& v) { return v.alive() ? json(objectPathOf(v.get())) : json(); }
};
template <class T>
struct FieldTraits<CompRef<T>> {
  static std::string typeName() { return "component"; }
  static void load(const json& j, LoadContext& ctx, CompRef<T>& v) {
    if (j.is_null()) {
      v = CompRef<T>();
      return;
    }
    if (!j.is_string()) throw FieldError("expected an object path, got " + describeJson(j));
    ctx.defer([&v, p = j.get<std::string>()](LoadContext& c) {
      v = CompRef<T>(dynamic_cast<T*>(
          c.resolveComponent(p, typeid(T), [](Component* x) { return dynamic_cast<T*>(x) != nullptr; })));
    });
  }
  static json dump(const CompRef<T>& v);
};
template <>
struct FieldTraits<TemplateRef> {
  static std::string typeName() { return "template"; }
  static void load(const json& j, LoadContext& ctx, TemplateRef& v) {
    if (j.is_null()) {
      v = TemplateRef();
      return;
    }
    if (!j.is_string()) throw FieldError("expected a template name, got " + describeJson(j));
    v.name = j.get<std::string>();
    ctx.defer([&v](LoadContext& c) { v.tpl = c.resolveTemplate(v.name); });
  }
  static json dump(const TemplateRef& v) { return v.tpl ? json(v.name) : json(); }
};
template <class E>
struct FieldTraits<std::vector<E>> {
  static std::string typeName() { return "list<" + FieldTraits<E>::typeName() + ">"; }
  static void load(const json& j, LoadContext& ctx, std::vector<E>& v) {
    if (!j.is_array()) throw FieldError("expected a list, got " + describeJson(j));
    v.clear();
    v.resize(j.size());  // sized once: deferred references point into stable storage
    for (size_t i = 0; i < j.size(); ++i) {
      try {
        FieldTraits<E>::load(j[i], ctx, v[i]);
      } catch (const FieldError& e) {
        throw FieldError("element " + std::to_string(i) + ": " + e.what());
      }
    }
  }
  static json dump(const std::vector<E>& v) {
    json a = json::array();
    for (auto& e : v) a.push_back(FieldTraits<E>::dump(e));
    return a;
  }
};
}  // namespace engine
