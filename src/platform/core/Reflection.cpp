/*
 * Looks up registered types, their fields and their methods by linear search, and uses those
 * records to call methods by name and find components on objects. Plain lookups return null on a
 * miss, whereas calling an unknown method or resolving an absent component throws FieldError.
 */
#include "platform/core/Reflection.h"

#include "platform/core/SceneObject.h"

namespace engine {
const FieldInfo* TypeInfo::field(std::string_view n) const {
  for (auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}
const MethodInfo* TypeInfo::method(std::string_view n) const {
  for (auto& m : methods)
    if (m.name == n) return &m;
  return nullptr;
}

TypeRegistry& TypeRegistry::instance() {
  static TypeRegistry r;
  return r;
}
TypeInfo& TypeRegistry::add(std::string name, std::type_index t) {
  auto info = std::make_unique<TypeInfo>();
  info->name = std::move(name);
  info->type = t;
  // Each record has its own heap allocation, so the returned reference survives growth of the
  // vector. Duplicate names are not rejected; find returns the earliest registered.
  types_.push_back(std::move(info));
  return *types_.back();
}
const TypeInfo* TypeRegistry::find(std::string_view name) const {
  for (auto& t : types_)
    if (t->name == name) return t.get();
  return nullptr;
}
const TypeInfo* TypeRegistry::find(std::type_index t) const {
  for (auto& x : types_)
    if (x->type == t) return x.get();
  return nullptr;
}
std::vector<const TypeInfo*> TypeRegistry::all() const {
  std::vector<const TypeInfo*> out;
  for (auto& t : types_) out.push_back(t.get());
  return out;
}

void callMethod(Component& c, const std::string& method, const std::vector<json>& args) {
  const MethodInfo* m = c.type().method(method);
  if (!m) throw FieldError(c.type().name + " has no method '" + method + "'");
  m->call(c, args);
}

// The predicate alone selects the component, and the first match in the object's order wins. The
// type serves only to name the missing kind in the error.
Component* LoadContext::resolveComponent(const std::string& path, const std::type_info& type,
                                         const std::function<bool(Component*)>& isKind) {
  SceneObject* o = resolveObject(path);
  for (auto& c : o->components())
    if (isKind(c.get())) return c.get();
  const TypeInfo* t = TypeRegistry::instance().find(std::type_index(type));
  throw FieldError("object '" + path + "' has no " + (t ? t->name : std::string(type.name())) + " component");
}

std::string objectPathOf(const SceneObject* o) { return o ? o->path() : std::string(); }

std::string describeJson(const json& j) {
  std::string s = j.dump();
  // A 41-byte dump becomes 37 bytes plus three dots, 40 in total.
  if (s.size() > 40) s = s.substr(0, 37) + "...";
  return s;
}

}  // namespace engine
