/*
 * Maps the store's save state to a banner. update() picks a text for the three failing states and
 * shows or hides the banner object; create() builds canvas, bar and text once and hands the
 * component their references. The component sits on the root and only the child banner is
 * switched, so hiding it never deactivates the object that holds the component.
 */
#include "progress/SaveNotice.h"

#include "platform/core/World.h"
#include "platform/prefs/Prefs.h"
#include "platform/ui/Widgets.h"

namespace game {
namespace {
constexpr int kOverEveryScreen = 1000;  // canvas order
}

void SaveNotice::update() {
  const engine::SaveState s = engine::prefs().saveState();
  const std::string* text = s == engine::SaveState::InUseElsewhere ? &inUseText
                            : s == engine::SaveState::Retrying     ? &retryingText
                            : s == engine::SaveState::Off          ? &offText
                                                                   : nullptr;
  engine::SceneObject* b = banner.get();
  if (!b) return;
  // The flag is compared first, so setActive runs only when the banner really has to appear or
  // vanish.
  if (b->activeSelf() != (text != nullptr)) b->setActive(text != nullptr);
  if (!text) return;
  if (engine::SceneObject* m = message.get())
    if (auto* t = m->get<engine::Text>(); t && t->text != *text) t->text = *text;
}

engine::SceneObject& SaveNotice::create(engine::World& w) {
  engine::SceneObject& root = w.createObject("SaveNotice");
  root.add<engine::Canvas>().order = kOverEveryScreen;
  auto& notice = root.add<SaveNotice>();

  engine::SceneObject& b = w.createObject("Banner", &root);
  auto& br = b.add<engine::UIRect>();
  // Anchor and pivot are both top centre, so the bar covers 6 to 58 units below the screen's top
  // edge.
  br.anchor = engine::Vec3(0.5f, 1, 0);
  br.pivot = engine::Vec3(0.5f, 1, 0);
  br.pos = engine::Vec3(0, -6, 0);
  br.size = engine::Vec3(1240, 52, 0);
  auto& bg = b.add<engine::Image>();
  bg.color = engine::Color(0.55f, 0.08f, 0.06f, 0.92f);
  bg.corner = 10;

  engine::SceneObject& m = w.createObject("Message", &b);
  auto& mr = m.add<engine::UIRect>();
  mr.size = br.size;
  auto& t = m.add<engine::Text>();
  t.fontSize = 28;
  t.text = notice.offText;  // replaced while shown

  notice.banner = engine::ObjectRef(&b);
  notice.message = engine::ObjectRef(&m);
  // Hidden until update() meets a failing state.
  b.setActive(false);
  w.keepAcrossLoads(root);
  return root;
}

void SaveNotice::reflect(engine::TypeBuilder<SaveNotice>& t) {
  t.field("inUseText", &SaveNotice::inUseText)
      .field("retryingText", &SaveNotice::retryingText)
      .field("offText", &SaveNotice::offText)
      .field("banner", &SaveNotice::banner)
      .field("message", &SaveNotice::message);
}
}  // namespace game
