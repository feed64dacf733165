#pragma once
// A banner across the top of the screen while progress is not being saved: another running game
// holds the save, saving fails (the store keeps retrying), or there is no usable save. It stands
// beside the scene's screens: the game adds it once at start and keeps it across scene loads.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Reflection.h"

namespace engine {
class World;
class SceneObject;
}  // namespace engine

namespace game {
class SaveNotice : public engine::Component {
 public:
  std::string inUseText = "另一个游戏正在使用这个存档：本次进度不会保存";
  std::string retryingText = "进度保存失败：请检查磁盘空间和文件夹权限，正在重试";
  std::string offText = "无法保存进度：本次进度不会保存";
  engine::ObjectRef banner;   // shown while saving does not work
  engine::ObjectRef message;  // carries the Text

  void update() override;
  static void reflect(engine::TypeBuilder<SaveNotice>& t);

  /// Builds the banner (a canvas drawn over every screen) as a root kept across loads.
  static engine::SceneObject& create(engine::World& w);
};
}  // namespace game
