/*
 * Turns JSON scene and template text into object trees in two phases, build and then link.
 * SceneBuilder makes objects and components without registering them, and BuildContext holds
 * deferred references until the objects of the same file or template copy exist. Faults in the
 * data surface as SceneError, and the builder's list of created objects lets discardAll() free a
 * partial result. Only after building, resolving and the scene check does link() register the
 * components and activate the roots. Templates enter the world's library first and get a trial
 * build, since the objects that follow may copy them.
 */
#include "platform/core/SceneLoader.h"

#include <filesystem>
#include <map>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/core/FileRead.h"
#include "platform/core/JsonParse.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"

namespace engine {
namespace {
namespace fs = std::filesystem;

// Collects deferred references of one file or one template copy, and knows its top level.
class BuildContext : public LoadContext {
 public:
  BuildContext(World& w, std::string file) : world(w), file(std::move(file)) {}
  // The place is stored as text now, because `where` and `field` will have moved on by the time
  // resolveAll() runs `fn`.
  void defer(std::function<void(LoadContext&)> fn) override { deferred.push_back({std::move(fn), fullWhere()}); }
  // The part before the first '/' picks a top by name and findChild() walks the rest:
  // "Car/Body/Wheel" looks for "Body/Wheel" under the top "Car". If that top lacks it, a later top
  // of the same name is tried before the reference counts as dangling.
  SceneObject* resolveObject(const std::string& path) override {
    const auto slash = path.find('/');
    const std::string head = path.substr(0, slash);
    for (SceneObject* t : tops)
      if (t->name() == head) {
        if (slash == std::string::npos) return t;
        if (SceneObject* c = t->findChild(path.substr(slash + 1))) return c;
      }
    throw FieldError("dangling reference '" + path + "'");
  }
  const Template* resolveTemplate(const std::string& name) override {
    if (const Template* t = world.templates().find(name)) return t;
    throw FieldError("unknown template '" + name + "'");
  }
  void resolveAll() {
    for (auto& [fn, w] : deferred) {
      at(w);
      try {
        fn(*this);
      } catch (const FieldError& e) {
        fail(e.what());
      }
    }
    deferred.clear();
  }
  [[noreturn]] void fail(const std::string& what) const {
    const std::string w = fullWhere();
    throw SceneError(file + ": " + (w.empty() ? "" : w + ": ") + what);
  }
  /// Where the build is, for messages (the field is named only when a message needs it).
  void at(const std::string& w) {
    where = w;
    // `field` points at a key of the JSON being read; clearing it keeps a message about the new
    // place from naming the previous field.
    field = nullptr;
  }
  std::string fullWhere() const { return field ? where + ": field '" + *field + "'" : where; }

  World& world;
  std::string file;
  std::string where;
  const std::string* field = nullptr;  // the field being read, inside `where`'s component
  // A tree joins only after it is built, so resolveObject() cannot find it while its own fields
  // load; such references have to go through defer().
  std::vector<SceneObject*> tops;
  std::vector<std::pair<std::function<void(LoadContext&)>, std::string>> deferred;
};

// An object's keys, read in one pass over the node.
struct ObjectKeys {
  // These point into the node given to the constructor, which must outlive them unchanged. Null
  // means the key is absent, which for an instance leaves the template's value in place.
  const json* name = nullptr;
  const json* tag = nullptr;
  const json* layer = nullptr;
  const json* active = nullptr;
  const json* position = nullptr;
  const json* rotation = nullptr;
  const json* scale = nullptr;
  const json* components = nullptr;
  const json* children = nullptr;
  const json* instance = nullptr;
  const json* set = nullptr;
  const std::string* unknown = nullptr;  // the first key of none of these names

  // An unknown key is only remembered here, because build() can report it with the object's path
  // once the name is known.
  explicit ObjectKeys(const json& node) {
    for (auto it = node.begin(); it != node.end(); ++it) {
      const std::string& k = it.key();
      const json* v = &*it;
      if (const json** slot = slotOf(k))
        *slot = v;
      else if (k != "comment" && !unknown)
        unknown = &k;
    }
  }

 private:
  const json** slotOf(const std::string& k) {
    static const std::pair<const char*, const json* ObjectKeys::*> kSlots[] = {
        {"name", &ObjectKeys::name},         {"tag", &ObjectKeys::tag},
        {"layer", &ObjectKeys::layer},       {"active", &ObjectKeys::active},
        {"position", &ObjectKeys::position}, {"rotation", &ObjectKeys::rotation},
        {"scale", &ObjectKeys::scale},       {"components", &ObjectKeys::components},
        {"children", &ObjectKeys::children}, {"instance", &ObjectKeys::instance},
        {"set", &ObjectKeys::set}};
    for (auto& [key, member] : kSlots)
      if (k == key) return &(this->*member);
    return nullptr;
  }
};

Vec3 readVec3(const json& j, BuildContext& ctx, const char* key) {
  Vec3 v;
  try {
    // A single number fills all three components: "scale": 2 reads as (2, 2, 2).
    if (j.is_number()) return Vec3(dataReal(j));
    FieldTraits<Vec3>::load(j, ctx, v);
  } catch (const FieldError& e) {
    ctx.fail(std::string(key) + ": " + e.what());
  }
  return v;
}
}  // namespace

// Builds object trees unlinked from the world: no handler runs until the whole load succeeded.
class SceneBuilder {
 public:
  SceneBuilder(World& w) : world(w) {}

  // Makes the object for one node, or copies its template, then applies the node's own keys and
  // recurses into the children. `parentPath` only serves messages; it is empty at a template's
  // root, so paths in a template's errors start at the template itself.
  SceneObject& build(const json& node, SceneObject* parent, BuildContext& ctx, const std::string& parentPath,
                     int level) {
    const auto under = [&] { return parentPath.empty() ? std::string("(top)") : parentPath; };
    if (!node.is_object()) ctx.fail("object under '" + under() + "' must be a JSON object");
    if (level > kMaxSceneDepth)
      ctx.fail("object under '" + under() + "' is nested more than " + std::to_string(kMaxSceneDepth) + " levels deep");
    // `created` counts nested template copies too. The nesting limit in buildTemplate() does not
    // stop growth by doubling: if each template holds two copies of the next, the 18th doubling
    // asks for 262144 objects, above the 200000 allowed, well before 32 levels.
    if (created.size() >= kMaxSceneObjects)
      ctx.fail("more than " + std::to_string(kMaxSceneObjects) + " objects (templates copying each other without end?)");
    const ObjectKeys keys(node);
    if (keys.name && !keys.name->is_string()) ctx.fail("object under '" + under() + "': name must be a string");
    static const std::string kNoName;
    const std::string& name = keys.name ? keys.name->get_ref<const std::string&>() : kNoName;
    SceneObject* o = nullptr;
    if (keys.instance) {
      if (!keys.instance->is_string()) ctx.fail("object '" + name + "': instance must be a template name");
      const std::string& tname = keys.instance->get_ref<const std::string&>();
      const Template* t = world.templates().find(tname);
      if (!t) {
        ctx.at("object '" + (parentPath.empty() ? name : parentPath + "/" + name) + "'");
        ctx.fail("unknown template '" + tname + "'");
      }
      o = &buildTemplate(*t, parent, level);
      // Renaming comes after buildTemplate() has resolved the copy's own references, so those use
      // the root name written in the template. An instance without a name keeps that one.
      if (!name.empty()) o->setName(name);
    } else {
      if (name.empty()) ctx.fail("object under '" + under() + "' has no name");
      o = &stage(name, parent);
    }
    const std::string path = parentPath.empty() ? o->name() : parentPath + "/" + o->name();
    const std::string where = "object '" + path + "'";
    ctx.at(where);
    if (keys.unknown) ctx.fail("unknown key '" + *keys.unknown + "'");
    if (keys.tag) {
      if (!keys.tag->is_string()) ctx.fail("tag must be a string");
      o->setTag(keys.tag->get<std::string>());
    }
    if (const json* l = keys.layer) {
      if (!l->is_number_integer() || l->get<int>() < 0 || l->get<int>() > 31) ctx.fail("layer must be an integer 0..31");
      o->setLayer(l->get<int>());
    }
    if (keys.active) {
      if (!keys.active->is_boolean()) ctx.fail("active must be true or false");
      o->activeSelf_ = keys.active->get<bool>();
    }
    // The pose members are set directly, without markDirty(), so no move is noted and no epoch
    // advances for an object that is not linked yet; `dirty_` below makes the first worldMatrix()
    // call compute the matrix.
    if (keys.position) o->localPos_ = readVec3(*keys.position, ctx, "position");
    if (keys.rotation) o->localRot_ = quatFromEulerDegrees(readVec3(*keys.rotation, ctx, "rotation"));
    if (keys.scale) o->localScale_ = readVec3(*keys.scale, ctx, "scale");
    o->dirty_ = true;
    if (keys.components) {
      if (!keys.components->is_array()) ctx.fail("components must be a list");
      for (auto& cj : *keys.components) {
        ctx.at(where);
        addComponent(*o, cj, ctx);
      }
    }
    // Runs after the node's own components are added, so "set" can reach those as well as the
    // template's. Whatever its fields defer goes to the outer `ctx` and resolves against the outer
    // file, not within the copy.
    if (keys.set) applyOverrides(*o, *keys.set, ctx, path);
    if (keys.children) {
      if (!keys.children->is_array()) ctx.fail("children must be a list");
      for (auto& ch : *keys.children) build(ch, o, ctx, path, level + 1);
    }
    return *o;
  }

  // A template copy: references inside it resolve within the copy. `level` is the depth the
  // copy's root sits at (1: a root).
  SceneObject& buildTemplate(const Template& t, SceneObject* parent, int level) {
    // 32 nested copies are allowed; the 33rd is taken as a cycle. A throw leaves `depth` raised,
    // so after a failure a builder is good only for discardAll().
    if (++depth > 32) throw SceneError(t.file + ": template '" + t.name + "' includes itself");
    BuildContext sub(world, t.file + " (template '" + t.name + "')");
    SceneObject& root = build(t.node, parent, sub, "", level);
    // Only the copy's root is a top, so each copy of a template finds its own parts even when
    // several copies share the same names.
    sub.tops = {&root};
    sub.resolveAll();
    --depth;
    return root;
  }

  SceneObject& stage(const std::string& name, SceneObject* parent) {
    SceneObject& o = world.makeObject(name);
    created.push_back(&o);
    // Starting inactive is what makes refreshActive() in link() see a change on an active object
    // and call updateLive() for its components.
    o.activeInHierarchy_ = false;
    if (parent) {
      // A copy made under a live object enters that parent's child list here, before link(), so a
      // failed build has to take it out again in discard().
      o.parent_ = parent;
      parent->children_.push_back(&o);
    } else {
      staged.push_back(&o);
    }
    return o;
  }

  void addComponent(SceneObject& o, const json& cj, BuildContext& ctx) {
    const auto typeIt = cj.is_object() ? cj.find("type") : cj.end();
    if (!cj.is_object() || typeIt == cj.end() || !typeIt->is_string()) ctx.fail("a component needs a \"type\"");
    const std::string& type = typeIt->get_ref<const std::string&>();
    const TypeInfo* info = TypeRegistry::instance().find(type);
    if (!info || !info->create) ctx.fail("unknown component '" + type + "'");
    std::unique_ptr<Component> c = info->create();
    c->type_ = info;
    c->object_ = &o;
    Component& ref = *c;
    // Ownership moves to the object before the fields load, so a component whose field throws goes
    // with its object in discardAll(). `ref` stays valid, as only the pointer moves.
    o.components_.push_back(std::move(c));
    bool named = false;  // whether `ctx.where` names the component yet (a type alone leaves it)
    for (auto it = cj.begin(); it != cj.end(); ++it) {
      const std::string& k = it.key();
      const json& v = *it;
      if (k == "type" || k == "comment") continue;
      if (!named) ctx.at(ctx.where + ": component '" + type + "'");
      named = true;
      // setField() leaves `field` on the last key read, and a bad "enabled" must not be reported
      // under that name.
      ctx.field = nullptr;
      if (k == "enabled") {
        if (!v.is_boolean()) ctx.fail("enabled must be true or false");
        ref.enabled_ = v.get<bool>();
        continue;
      }
      setField(ref, *info, k, v, ctx);
    }
  }

  // Reads one field; `ctx.where` names the component.
  void setField(Component& c, const TypeInfo& info, const std::string& k, const json& v, BuildContext& ctx) {
    const FieldInfo* f = info.field(k);
    ctx.field = &k;
    if (!f) ctx.fail("unknown field");
    try {
      f->load(c, v, ctx);
    } catch (const FieldError& e) {
      ctx.fail(e.what());
    }
  }

  // "set": {"Type": {"field": value}} changes fields of components a template copy brought.
  void applyOverrides(SceneObject& o, const json& set, BuildContext& ctx, const std::string& path) {
    if (!set.is_object()) ctx.fail("set must be {\"Type\": {\"field\": value}}");
    for (auto& [type, fields] : set.items()) {
      ctx.at("object '" + path + "': set '" + type + "'");
      Component* target = nullptr;
      // There is no early exit, so with two components of the same type the later one receives the
      // overrides.
      for (auto& c : o.components_)
        if (c->type().name == type) target = c.get();
      if (!target) ctx.fail("no such component on the object");
      if (!fields.is_object()) ctx.fail("expected {\"field\": value}");
      const std::string component = "object '" + path + "': component '" + type + "'";
      for (auto& [k, v] : fields.items()) {
        if (k == "enabled" && v.is_boolean()) {
          target->enabled_ = v.get<bool>();
          continue;
        }
        ctx.at(component);
        setField(*target, target->type(), k, v, ctx);
      }
    }
  }

  // Links a built tree into the world and runs the creation handlers top-down.
  void link(SceneObject& o, SceneObject* parent) {
    // The whole tree is registered before any of it turns active, so when updateLive() reaches the
    // first component the others are registered too.
    registerTree(o);
    if (!parent) {
      world.linkRoot(o);
      o.refreshActive(true);
    } else {
      o.refreshActive(parent->activeInHierarchy_);
    }
  }

  void registerTree(SceneObject& root) {
    std::vector<SceneObject*> stack{&root};
    while (!stack.empty()) {
      SceneObject* o = stack.back();
      stack.pop_back();
      for (auto& c : o->components_) world.registerComponent(*c);
      // Pushed in reverse so they pop in list order: for children A and B, A and its whole subtree
      // come before B.
      for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(*it);
    }
  }

  void discard(SceneObject& o) {
    if (o.parent_) {
      auto& sib = o.parent_->children_;
      sib.erase(std::remove(sib.begin(), sib.end(), &o), sib.end());
      o.parent_ = nullptr;
    }
    world.freeObject(&o);
  }

  // Frees everything this builder made (a failed load leaves nothing behind).
  void discardAll() {
    std::set<SceneObject*> mine(created.begin(), created.end());
    // Pick the tops first: freeing a top frees its subtree, whose entries must not be read after.
    std::vector<SceneObject*> tops;
    // The root of a copy under an older parent counts as a top too, since that parent is not in
    // `mine`.
    for (SceneObject* o : created)
      if (!o->parent_ || !mine.count(o->parent_)) tops.push_back(o);
    for (SceneObject* o : tops) discard(*o);
    created.clear();
    staged.clear();
  }

  World& world;
  std::vector<SceneObject*> created;
  std::vector<SceneObject*> staged;
  int depth = 0;
};

namespace {
json parseFile(const std::string& path) {
  std::string text, error;
  if (readDataFile(path, text, error) != FileReadStatus::Ok) throw SceneError(path + ": cannot read: " + error);
  try {
    return parseJson(text);
  } catch (const json::exception& e) {  // parse errors, and numbers past double range
    throw SceneError(path + ": bad JSON: " + e.what());
  }
}

/// Builds every template of `j` ({"Name": object}; only its names are read) once and throws it
/// away, so that a broken one fails the load instead of the first copy in a race.
void trialBuild(World& w, const json& templates) {
  for (auto& [name, node] : templates.items()) {
    const Template* t = w.templates().find(name);
    if (!t) continue;
    SceneBuilder b(w);
    try {
      b.buildTemplate(*t, nullptr, 1);
    } catch (...) {
      b.discardAll();
      throw;
    }
    b.discardAll();
  }
}

// Runs `fn`, turning a JSON type fault that slipped past the checks into a SceneError.
template <class Fn>
void guarded(const std::string& file, Fn&& fn) {
  try {
    fn();
  } catch (const json::exception& e) {
    throw SceneError(file + ": " + e.what());
  }
}
}  // namespace

void SceneLoader::loadTemplateFile(const std::string& path) {
  // The canonical path makes one file reached by different spellings, such as
  // "cars/../common.json" and "common.json", load only once.
  const std::string key = fs::weakly_canonical(path).string();
  if (world_.templates().loadedFiles.count(key)) return;
  json j = parseFile(path);
  if (!j.is_object() || !j.contains("templates") || !j["templates"].is_object())
    throw SceneError(path + ": a template file is {\"templates\": {\"Name\": object}}");
  // All templates are added before the trial builds start, so one may copy another that stands
  // later in the file.
  for (auto& [name, node] : j["templates"].items()) {
    if (!node.is_object()) throw SceneError(path + ": template '" + name + "' must be an object");
    json n = std::move(node);  // the file's own parse: moved, not copied
    // A template with no root name takes its key as the name. One that is itself an instance is
    // left alone, because a name here would rename the root it copies.
    if (!n.contains("name") && !n.contains("instance")) n["name"] = name;
    world_.templates().add(name, path, std::move(n));
  }
  // Check every template now by a trial build, so a broken one fails at load, not mid-race.
  guarded(path, [&] { trialBuild(world_, j["templates"]); });
  // Marked only after every trial passed, so a file that failed is read again on the next request.
  world_.templates().loadedFiles.insert(key);
}

void SceneLoader::loadSceneFile(const std::string& path, const std::function<void()>& beforeLink) {
  // Scene files are parsed once per world and kept (parsing dominates a reload); a changed
  // file is re-read.
  auto& cache = world_.parsedScenes_;
  std::error_code ec;
  const auto mtime = fs::last_write_time(path, ec);
  auto it = cache.find(path);
  if (ec || it == cache.end() || it->second.mtime != mtime) {
    json j = parseFile(path);
    if (!j.is_object()) throw SceneError(path + ": a scene file is a JSON object");
    it = cache.insert_or_assign(path, World::ParsedFile{mtime, std::move(j)}).first;
  }
  const json& j = it->second.node;
  // Includes are relative to the scene file: "scenes/race.json" including "cars.json" reads
  // "scenes/cars.json".
  const fs::path dir = fs::path(path).parent_path();
  if (j.contains("include")) {
    if (!j["include"].is_array()) throw SceneError(path + ": include must be a list of files");
    for (auto& inc : j["include"]) {
      if (!inc.is_string()) throw SceneError(path + ": include entries are file names");
      loadTemplateFile((dir / inc.get<std::string>()).string());
    }
  }
  loadSceneNode(j, path, beforeLink);
}

void SceneLoader::loadSceneJson(const std::string& text, const std::string& file) {
  json j;
  try {
    j = parseJson(text);
  } catch (const json::exception& e) {  // parse errors, and numbers past double range
    throw SceneError(file + ": bad JSON: " + e.what());
  }
  if (!j.is_object()) throw SceneError(file + ": a scene file is a JSON object");
  loadSceneNode(j, file, nullptr);
}

void SceneLoader::loadSceneNode(const json& j, const std::string& file, const std::function<void()>& beforeLink) {
  for (auto& [k, v] : j.items())
    if (k != "include" && k != "objects" && k != "templates" && k != "settings" && k != "comment")
      throw SceneError(file + ": unknown top-level key '" + k + "'");
  if (j.contains("templates")) {
    if (!j["templates"].is_object()) throw SceneError(file + ": templates must be an object");
    for (auto& [name, node] : j["templates"].items()) {
      // Copied rather than moved, because `j` may be the cached parse that the next load reuses.
      json n = node;
      if (n.is_object() && !n.contains("name") && !n.contains("instance")) n["name"] = name;
      world_.templates().add(name, file, std::move(n));
    }
    guarded(file, [&] { trialBuild(world_, j["templates"]); });
  }
  // Zero means the scene sets no step. The value is held until the build succeeds, so a failed
  // load does not change the running clock.
  float fixedDt = 0;
  if (j.contains("settings")) {
    const json& s = j["settings"];
    if (!s.is_object()) throw SceneError(file + ": settings must be an object");
    if (s.contains("fixedDeltaTime")) {
      const json& v = s["fixedDeltaTime"];
      if (!v.is_number() || !(v.get<double>() >= kMinFixedDeltaTime && v.get<double>() <= kMaxFixedDeltaTime))
        throw SceneError(file + ": settings: fixedDeltaTime must be seconds from 0.001 to 0.1, not " + v.dump());
      fixedDt = v.get<float>();
    }
  }
  if (!j.contains("objects") || !j["objects"].is_array()) throw SceneError(file + ": a scene needs an \"objects\" list");

  SceneBuilder b(world_);
  BuildContext ctx(world_, file);
  try {
    guarded(file, [&] {
      // Every root joins `tops` before resolveAll(), so an object may refer to one that stands
      // later in the list.
      for (auto& node : j["objects"]) ctx.tops.push_back(&b.build(node, nullptr, ctx, "", 1));
      ctx.resolveAll();
    });
    // An empty answer means the scene is accepted. The check sees the roots built and resolved but
    // not linked, so a refused scene can still be discarded.
    if (world_.sceneCheck_)
      if (const std::string why = world_.sceneCheck_(b.staged); !why.empty()) throw SceneError(file + ": " + why);
  } catch (...) {
    b.discardAll();
    throw;
  }
  // Built and checked: only now may the old scene go (a failed load leaves it running).
  if (beforeLink) beforeLink();
  if (fixedDt > 0) world_.clock().setFixedDeltaTime(fixedDt);
  // Roots go live one by one in list order: updateLive() runs for the first root's components
  // before the later roots are registered.
  for (SceneObject* o : b.staged) b.link(*o, nullptr);
}

SceneObject& SceneLoader::instantiate(const Template& t, SceneObject* parent) {
  SceneBuilder b(world_);
  SceneObject* root = nullptr;
  try {
    int level = 1;
    // Counts the copy's depth from the topmost ancestor, so kMaxSceneDepth holds for the whole
    // tree: no parent gives 1, a root as parent gives 2.
    for (SceneObject* p = parent; p; p = p->parent()) ++level;
    root = &b.buildTemplate(t, parent, level);
  } catch (const json::exception& e) {
    Log::write(std::string("template copy failed: ") + t.file + ": " + e.what());
    b.discardAll();
    throw SceneError(t.file + ": " + e.what());
  } catch (const SceneError& e) {
    // Templates are checked at load; reaching here means the library changed since, or the
    // copy would sit too deep.
    Log::write(std::string("template copy failed: ") + e.what());
    b.discardAll();
    throw;
  }
  b.link(*root, parent);
  return *root;
}
}  // namespace engine
