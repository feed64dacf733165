/*
 * Keeps each template in its own heap allocation under its name, so pointers from find survive
 * later additions until that name is replaced or the library cleared.
 */
#include "platform/core/Template.h"

namespace engine {
const Template& TemplateLibrary::add(std::string name, std::string file, json node) {
  auto t = std::make_unique<Template>();
  t->name = name;
  t->file = std::move(file);
  t->node = std::move(node);
  auto& slot = templates_[name];
  slot = std::move(t);
  return *slot;
}

const Template* TemplateLibrary::find(const std::string& name) const {
  auto it = templates_.find(name);
  return it == templates_.end() ? nullptr : it->second.get();
}
}  // namespace engine
