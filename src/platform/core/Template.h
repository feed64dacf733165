#pragma once
// Object templates: stored object trees (scene data) copied under a parent at run time.
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

namespace engine {
using json = nlohmann::json;

struct Template {
  std::string name;
  std::string file;  // where it was defined, for error messages
  json node;         // the object tree, in the scene file format
};

class TemplateLibrary {
 public:
  /// Adds or replaces a template.
  const Template& add(std::string name, std::string file, json node);
  const Template* find(const std::string& name) const;
  size_t size() const { return templates_.size(); }
  void clear() {
    templates_.clear();
    loadedFiles.clear();
  }
  /// Template files already read (and checked) into this library.
  std::set<std::string> loadedFiles;
  const std::map<std::string, std::unique_ptr<Template>>& all() const { return templates_; }

 private:
  std::map<std::string, std::unique_ptr<Template>> templates_;
};
}  // namespace engine
