/*
 * Implements the name tests by comparing character by character with only A to Z folded,
 * independent of the locale.
 */
#include "runner/CourseVocabulary.h"

#include "platform/core/SceneObject.h"

namespace game {
namespace {
char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
}  // namespace

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  // Keeps the loop inside text; an empty prefix matches every name.
  if (prefix.size() > text.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (lowerAscii(text[i]) != lowerAscii(prefix[i])) return false;
  return true;
}

bool NameContain(std::string_view start, const engine::SceneObject& transform) {
  return startsWithNoCase(transform.name(), start);
}
}  // namespace game
