// Keys on the desktop, sprite swaps of the panels, and the host methods the desktop stand-in
// answers.
#include "platform/gfx/Presentation.h"
#include "presentation/Presentation.h"

namespace game {
void registerControls(engine::Presentation& p) {
  using engine::Key;
  using Action = engine::KeyBinding::Action;
  // Enter or Space starts the race; Escape closes the shop when it shows, else pauses.
  p.bind({Key::Enter, Action::Press, "PlayButton"});
  p.bind({Key::Space, Action::Press, "PlayButton"});
  p.bind({Key::Escape, Action::Press, "ShopCloseButton"});
  p.bind({Key::Escape, Action::Pause, ""});
  // Arrows or A/D steer: the sideways buttons are pressed every frame while the key is held.
  for (Key k : {Key::Left, Key::A}) p.bind({k, Action::Hold, "LeftButton"});
  for (Key k : {Key::Right, Key::D}) p.bind({k, Action::Hold, "RightButton"});

  // An opened chest (its animator holds "unlock") draws with its lid up.
  p.addSpriteSwap({"chest", "unlock", "chest_open"});

  // The interstitial request.
  p.addHostMethod("chaping", engine::HostStandIn::Interstitial);
}
}  // namespace game
