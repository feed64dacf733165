/*
 * Each frame, reads the saved selection and each button's interactable state and switches the
 * marks to match, handling the character list and then the trail list.
 */
#include "presentation/ShopMarks.h"

#include "platform/core/SceneObject.h"
#include "platform/ui/Widgets.h"
#include "prefkeys/PrefKeys.h"
#include "progress/ShopManager.h"

namespace game {
namespace {
void mark(const std::vector<engine::ObjectRef>& buttons, int selected) {
  for (size_t i = 0; i < buttons.size(); ++i) {
    engine::SceneObject* b = buttons[i].get();
    if (!b) continue;
    const auto* ui = b->get<engine::Button>();
    const bool locked = ui && !ui->interactable;
    if (engine::SceneObject* l = b->findChild("Lock")) l->setActive(locked);
    // Locked wins over selected: a saved index that points at a non-interactable button shows only
    // the lock. A button object without a Button component counts as unlocked.
    if (engine::SceneObject* s = b->findChild("Selected")) s->setActive(!locked && int(i) == selected);
  }
}
}  // namespace

void ShopMarks::update() {
  engine::SceneObject* o = shop.get();
  const ShopManager* m = o ? o->get<ShopManager>() : nullptr;
  if (!m) return;
  mark(m->Buttons, prefkeys::Selected.get(0));
  mark(m->TrailsButtons, prefkeys::Selectedbrec.get(0));
}

void ShopMarks::reflect(engine::TypeBuilder<ShopMarks>& t) { t.field("shop", &ShopMarks::shop); }
}  // namespace game
