#pragma once
// Each component type registers its public fields and callable methods once, by name.
// The same registry loads scene files, runs delayed calls by name, binds UI controls and dumps state.
//
//   void Door::reflect(TypeBuilder<Door>& t) {
//     t.field("Speed", &Door::Speed).method("Swing", &Door::Swing);
//   }
//   registerType<Door>("Door");
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/FieldTraits.h"

namespace engine {
using json = nlohmann::json;

struct FieldInfo {
  std::string name;
  std::string typeName;
  std::function<void(Component&, const json&, LoadContext&)> load;  // throws FieldError
  std::function<json(const Component&)> dump;
};

struct MethodInfo {
  std::string name;
  std::vector<std::string> argTypes;  // "int", "float", "bool", "string"
  /// Calls with JSON arguments; throws FieldError when they do not fit.
  std::function<void(Component&, const std::vector<json>&)> call;
};

struct TypeInfo {
  /// Step kinds a type takes part in (bits of `steps`).
  enum : uint8_t { kFixedUpdate = 1, kUpdate = 2, kLateUpdate = 4, kAllSteps = 7 };
  std::string name;
  std::type_index type = typeid(void);
  /// Steps the type overrides, found by registerType; the frame loops pass by the others. A type
  /// that was never registered keeps every step.
  uint8_t steps = kAllSteps;
  std::function<std::unique_ptr<Component>()> create;
  std::vector<FieldInfo> fields;
  std::vector<MethodInfo> methods;
  const FieldInfo* field(std::string_view n) const;
  const MethodInfo* method(std::string_view n) const;
};

class TypeRegistry {
 public:
  static TypeRegistry& instance();
  TypeInfo& add(std::string name, std::type_index t);
  const TypeInfo* find(std::string_view name) const;
  const TypeInfo* find(std::type_index t) const;
  std::vector<const TypeInfo*> all() const;

 private:
  std::vector<std::unique_ptr<TypeInfo>> types_;
};

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}
  template <class F>
  TypeBuilder& field(const char* name, F T::*member) {
    FieldInfo f;
    f.name = name;
    f.typeName = FieldTraits<F>::typeName();
    f.load = [member](Component& c, const json& j, LoadContext& ctx) {
      FieldTraits<F>::load(j, ctx, static_cast<T&>(c).*member);
    };
    f.dump = [member](const Component& c) { return FieldTraits<F>::dump(static_cast<const T&>(c).*member); };
    info_.fields.push_back(std::move(f));
    return *this;
  }
  TypeBuilder& method(const char* name, void (T::*fn)()) {
    MethodInfo m;
    m.name = name;
    m.call = [fn, n = std::string(name)](Component& c, const std::vector<json>& args) {
      if (!args.empty()) throw FieldError("method '" + n + "' takes no argument");
      (static_cast<T&>(c).*fn)();
    };
    info_.methods.push_back(std::move(m));
    return *this;
  }
  template <class A>
  TypeBuilder& method(const char* name, void (T::*fn)(A)) {
    using Arg = std::decay_t<A>;
    MethodInfo m;
    m.name = name;
    m.argTypes = {FieldTraits<Arg>::typeName()};
    m.call = [fn, n = std::string(name)](Component& c, const std::vector<json>& args) {
      if (args.size() != 1) throw FieldError("method '" + n + "' takes one argument");
      Arg a{};
      LoadContext none;
      FieldTraits<Arg>::load(args[0], none, a);
      (static_cast<T&>(c).*fn)(a);
    };
    info_.methods.push_back(std::move(m));
    return *this;
  }

 private:
  TypeInfo& info_;
};

namespace detail {
/// A step's member pointer names the class that declares it: Component itself unless T or a class
/// between them overrides the step.
template <class Step>
constexpr bool overrides(Step) {
  return !std::is_same_v<Step, void (Component::*)()>;
}
/// The steps T overrides. One that T hides from this check (private or protected) counts as
/// overridden, so it is never passed by.
template <class T>
constexpr uint8_t declaredSteps() {
  uint8_t s = 0;
  if constexpr (requires { &T::fixedUpdate; }) s |= overrides(&T::fixedUpdate) ? TypeInfo::kFixedUpdate : 0;
  else s |= TypeInfo::kFixedUpdate;
  if constexpr (requires { &T::update; }) s |= overrides(&T::update) ? TypeInfo::kUpdate : 0;
  else s |= TypeInfo::kUpdate;
  if constexpr (requires { &T::lateUpdate; }) s |= overrides(&T::lateUpdate) ? TypeInfo::kLateUpdate : 0;
  else s |= TypeInfo::kLateUpdate;
  return s;
}
}  // namespace detail

/// Registers T under `name` (T must have `static void reflect(TypeBuilder<T>&)`). Idempotent.
/// The steps T overrides are noted here, once, for the frame loops.
template <class T>
const TypeInfo& registerType(const std::string& name) {
  auto& reg = TypeRegistry::instance();
  if (auto* t = reg.find(std::type_index(typeid(T)))) return *t;
  TypeInfo& info = reg.add(name, typeid(T));
  info.steps = detail::declaredSteps<T>();
  info.create = [] { return std::unique_ptr<Component>(new T()); };
  TypeBuilder<T> b(info);
  T::reflect(b);
  return info;
}

template <class T>
json FieldTraits<CompRef<T>>::dump(const CompRef<T>& v) {
  const T* c = v.get();
  return c ? json(objectPathOf(&static_cast<const Component*>(c)->object())) : json();
}

/// Calls a registered method by name with JSON arguments. Throws FieldError if unknown.
void callMethod(Component& c, const std::string& method, const std::vector<json>& args = {});

}  // namespace engine
