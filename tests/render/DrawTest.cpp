// Draws the development race scene offscreen and checks what lands on screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "GameTypes.h"
#include "presentation/Presentation.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/GameWindow.h"
#include "platform/render/UiRenderer.h"
#include "platform/ui/Widgets.h"

namespace {
using namespace engine;

struct Rgb {
  int r, g, b;
};

// The development race scene with the game's types and looks registered.
void loadDevRace(World& world) {
  game::registerAllTypes();
  game::registerPresentation();
  world.addSystem(std::make_unique<PhysicsWorld>());
  SceneLoader(world).loadSceneFile(std::string(ROOFTOP_TEST_DIR) + "/scenes/dev_race.json");
}

bool openHidden(GameWindow& win) {
  WindowOptions o;
  o.hidden = true;
  o.vsync = false;
  return win.open(o);
}

// A few frames stepped and drawn, so that the scene and the UI have settled.
void settle(World& world, GameWindow& win) {
  for (int i = 0; i < 3; ++i) {
    world.frame(1.f / 60);
    win.render(world, 1.f / 60);
  }
}

TEST(Draw, RaceSceneShowsSkyRoofsRunnersAndUi) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  World world;
  loadDevRace(world);

  GameWindow win;
  if (!openHidden(win)) GTEST_SKIP() << "no GL here: " << win.error();
  settle(world, win);
  const int W = win.width(), H = win.height();
  ASSERT_EQ(W, 1280);
  const std::vector<unsigned char> px = win.readPixels();
  auto at = [&](int x, int y) {
    const unsigned char* p = &px[(size_t(y) * W + x) * 4];
    return Rgb{p[0], p[1], p[2]};
  };
  // Sky above the skyline is blue.
  const Rgb sky = at(W - 250, 240);
  EXPECT_GT(sky.b, sky.r + 10) << sky.r << "," << sky.g << "," << sky.b;
  // The play button (orange, bottom centre) and its caption are drawn over the scene.
  Vec4 r;
  ASSERT_TRUE(win.ui().rectOf(*world.findPath("Canvas/GamePanel/PlayButton"), r));
  const Rgb play = at(int(r.x + 20), int((r.y + r.w) / 2));
  EXPECT_GT(play.r, 200);
  EXPECT_LT(play.b, 90);
  // The roof under the runners is lit, not sky and not black.
  const Rgb roof = at(W / 2 - 150, H - 60);
  EXPECT_GT(roof.r + roof.g + roof.b, 300);
  EXPECT_LT(std::abs(roof.r - roof.b), 60);
  // The player's runner stands in the middle: its shirt is red.
  bool red = false;
  for (int y = H / 2; y < H * 3 / 4 && !red; ++y)
    for (int x = W / 2 - 40; x < W / 2 + 40 && !red; ++x) {
      const Rgb c = at(x, y);
      red = c.r > 150 && c.g < 90 && c.b < 100;
    }
  EXPECT_TRUE(red) << "the player's red shirt should be on screen";
  EXPECT_GT(win.lastInstanceCount(), 100u);
}
// The renderer's shortcuts (coarser round primitives for what shows small, no back faces of
// opaque closed primitives) against full detail: far fewer triangles, every instance still drawn,
// and the same picture but for outlines that move by a pixel here and there. The player's model
// is mirrored, which turns the winding of every triangle of its body.
TEST(Draw, ShortcutsKeepThePicture) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  World world;
  loadDevRace(world);
  SceneObject* model = world.findPath("Player/ModelHolder/Model");
  ASSERT_NE(model, nullptr);
  model->setLocalScale(Vec3(-1, 1, 1));
  GameWindow win;
  if (!openHidden(win)) GTEST_SKIP() << "no GL here: " << win.error();
  settle(world, win);
  // The same world state drawn both ways (no time passes between the two).
  auto draw = [&](bool full) {
    win.setFullDetail(full);
    win.render(world, 0);
    return win.readPixels();
  };
  const std::vector<unsigned char> full = draw(true);
  const long fullTriangles = win.lastTriangles();
  const size_t fullInstances = win.lastDrawnInstances();
  const std::vector<unsigned char> coarse = draw(false);
  EXPECT_LT(win.lastTriangles(), fullTriangles * 7 / 10) << "full detail: " << fullTriangles;
  EXPECT_EQ(win.lastDrawnInstances(), fullInstances);
  ASSERT_EQ(full.size(), coarse.size());
  long differ = 0;
  for (size_t i = 0; i < full.size(); i += 4) {
    int d = 0;
    for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(int(full[i + c]) - int(coarse[i + c])));
    differ += d > 24;
  }
  const long pixels = long(full.size() / 4);
  EXPECT_LT(differ, pixels / 2000) << differ << " of " << pixels << " pixels differ";
  std::printf("shortcuts: %ld of %ld triangles, %ld of %ld pixels differ\n", win.lastTriangles(), fullTriangles, differ, pixels);
}
}  // namespace
