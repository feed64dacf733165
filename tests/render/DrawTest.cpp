// Draws the development race scene offscreen and checks what lands on screen.
#include <gtest/gtest.h>
#include <imgui.h>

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
#include "platform/render/SceneRenderer.h"
#include "platform/render/UiLayer.h"
#include "platform/render/UiRenderer.h"
#include "platform/render/Gl.h"
#include "platform/ui/Widgets.h"
#include "render/TestBoxes.h"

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
// opaque closed primitives, buildings ending where the fog layer hides them) against full
// detail: far fewer triangles, every instance drawn but those wholly hidden in the fog, and the
// same picture but for outlines that move by a pixel here and there. The player's model is
// mirrored, which turns the winding of every triangle of its body.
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
  EXPECT_LE(win.lastDrawnInstances(), fullInstances);
  EXPECT_GT(win.lastDrawnInstances(), fullInstances * 9 / 10);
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

// A hidden window for its GL context and a scene renderer of the test's own, which draws
// hand-made draw lists through one full-window camera.
struct BareRenderer {
  GameWindow win;
  SceneRenderer scene;
  int W = 0, H = 0;
  bool open() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (!openHidden(win)) return false;
    W = win.width();
    H = win.height();
    return true;
  }
  std::vector<unsigned char> draw(DrawList& l, const CameraView& cam) {
    l.cameras = {cam};
    scene.beginFrame(l, W, H);
    scene.drawCamera(l, cam, 0, 0, W, H, 0);
    return win.readPixels();
  }
};

// The fog layer below the roofs, `y` its top.
Instance fogLayer(const DrawList& l, float y) {
  Instance fog;
  fog.model = glm::translate(Mat4(1), Vec3(0, y, 0)) * glm::scale(Mat4(1), Vec3(1200, 1, 1200));
  fog.color = Vec4(Vec3(l.env.fogColor), 0.92f);
  fog.extra = Vec4(0.5f, float(Pattern::Fog), 0, 0);
  return fog;
}

// Pixels whose colour differs by more than `step` in a channel.
long pixelsApart(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b, int step) {
  long n = 0;
  for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4) {
    int d = 0;
    for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(int(a[i + c]) - int(b[i + c])));
    n += d > step;
  }
  return n;
}

// Boxes reaching into the fog layer below the roofs end where the fog hides them: a small scene
// drawn by the renderer itself, seen from above the layer, with and without the shortcuts. A
// tall building is cut (same pixels), a block wholly deep in the fog and one leaning (drawn
// whole) are handled, and from a camera under the layer nothing is cut.
TEST(Draw, FogLayerCutsOnlyWhatItHides) {
  BareRenderer b;
  if (!b.open()) GTEST_SKIP() << "no GL here: " << b.win.error();
  ASSERT_TRUE(b.scene.init()) << b.scene.error();
  DrawList l;
  l.haveFogPlane = true;
  l.fogPlaneY = -8;
  // Roof at 0, bottom 60 under it; a turned block beside it; one block wholly 30 under the layer;
  // one leaning into the fog.
  l.opaque[int(MeshId::Box)] = {windowBox({0, -30, 30}, {12, 60, 14}, {0.7f, 0.6f, 0.5f, 1}),
                                windowBox({18, -40, 40}, {10, 70, 10}, {0.5f, 0.6f, 0.7f, 1}, 0.5f),
                                windowBox({-16, -45, 25}, {10, 10, 10}, {0.9f, 0.2f, 0.2f, 1}),
                                windowBox({-18, -20, 50}, {6, 50, 6}, {0.4f, 0.7f, 0.4f, 1}, 0, 0.3f)};
  l.transparent[int(MeshId::Plane)].push_back(fogLayer(l, l.fogPlaneY));
  CameraView cam;
  cam.rotation = glm::angleAxis(0.45f, Vec3(1, 0, 0));  // looking down over the roof
  auto draw = [&](bool full, float camY) {
    cam.position = Vec3(0, camY, 0);
    b.scene.setFullDetail(full);
    std::vector<unsigned char> px = b.draw(l, cam);
    return std::pair{b.scene.uploadedInstances(), std::move(px)};
  };
  const auto [fullCount, fullPx] = draw(true, 6);
  const auto [cutCount, cutPx] = draw(false, 6);
  EXPECT_EQ(cutCount, fullCount - 1) << "only the block wholly deep in the fog is left out";
  const long differ = pixelsApart(fullPx, cutPx, 6);
  // The same picture, but for a pixel on a box's top edge here and there (the cut box's corners
  // are the same points computed another way).
  EXPECT_LE(differ, 10) << "pixels that differ";
  // Under the layer, everything is drawn.
  EXPECT_EQ(draw(false, -30).first, fullCount);
}

// A city of blocks over several cells, drawn as instances and from the merged faces: the same
// boxes culled and the same picture, with every block shown and with some left out, under the
// fog layer's cut and without it, and at full detail.
TEST(Draw, StaticBoxesKeepThePicture) {
  BareRenderer b;
  if (!b.open()) GTEST_SKIP() << "no GL here: " << b.win.error();
  ASSERT_TRUE(b.scene.init()) << b.scene.error();
  std::vector<Instance> city;
  for (int i = 0; i < 8; ++i)
    for (int k = 0; k < 10; ++k) {
      const float h = 4.f + float((i * 7 + k * 3) % 11), x = -110.f + 30.f * float(i), z = 15.f + 26.f * float(k);
      city.push_back(windowBox({x, 0.5f * (h - 60), z}, {14, h + 60, 12}, Vec4(0.4f + 0.05f * float(i), 0.6f, 0.5f + 0.04f * float(k), 1)));
    }
  for (int i = 0; i < 8; ++i) city.push_back(windowBox({-110.f + 30.f * float(i), 2, -80}, {10, 12, 10}, Vec4(0.7f, 0.7f, 0.6f, 1)));  // behind the eye
  city.push_back(windowBox({-20, 4, 40}, {-6, 8, 6}, Vec4(0.6f, 0.5f, 0.4f, 1)));  // mirrored
  city.push_back(windowBox({25, 2, 60}, {6, 10, 6}, Vec4(0.8f, 0.3f, 0.3f, 1), 0.6f));  // turned
  city.push_back(windowBox({-45, 1, 70}, {5, 3, 5}, Vec4(0.5f, 0.5f, 0.5f, 1)));  // plain: a lit program of its own
  city.back().extra = Vec4(0);
  DrawList l;
  l.haveFogPlane = true;
  l.fogPlaneY = -8;
  l.transparent[int(MeshId::Plane)].push_back(fogLayer(l, l.fogPlaneY));
  CameraView cam;
  cam.rotation = glm::angleAxis(0.3f, Vec3(1, 0, 0));

  std::vector<uint32_t> all(city.size());
  for (uint32_t i = 0; i < all.size(); ++i) all[i] = i;
  std::vector<uint32_t> some;  // one block in three left out: most cells only partly shown
  for (uint32_t i = 0; i < all.size(); ++i)
    if (i % 3 != 1 || i >= 60) some.push_back(i);  // the rest all shown
  struct Case {
    const char* name;
    float camY;
    bool full;
    const std::vector<uint32_t>* shown;
  };
  const Case cases[] = {{"above the fog, all shown", 14, false, &all},
                        {"above the fog, some shown", 14, false, &some},
                        {"under the fog layer: nothing cut", -12, false, &all},
                        {"full detail", 14, true, &some}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cam.position = Vec3(0, c.camY, -20);
    b.scene.setFullDetail(c.full);
    l.opaque[int(MeshId::Box)].clear();
    for (uint32_t i : *c.shown) l.opaque[int(MeshId::Box)].push_back(city[i]);
    l.statics = {};  // after the last case's merged frame: none of its ranges may be drawn again
    const std::vector<unsigned char> instanced = b.draw(l, cam);
    const size_t instancedCount = b.scene.uploadedInstances();
    const long instancedTriangles = b.scene.triangles();

    l.opaque[int(MeshId::Box)].clear();
    l.statics = {&city, 7, *c.shown};
    const std::vector<unsigned char> merged = b.draw(l, cam);
    // The same boxes culled to the view, all of them from the merged mesh.
    EXPECT_EQ(b.scene.uploadedInstances(), instancedCount);
    EXPECT_EQ(b.scene.mergedBoxes(), instancedCount - 1) << "all but the fog layer";
    EXPECT_LT(b.scene.mergedBoxes(), c.shown->size()) << "some out of view";
    // Of each box the faces towards the eye, at most three of six (all at full detail, as the
    // instances); the sky and the fog layer (three triangles) as before.
    if (c.full) EXPECT_EQ(b.scene.triangles(), instancedTriangles);
    else EXPECT_LE(b.scene.triangles() - 3, long(b.scene.mergedBoxes()) * 6);
    // Equal but for a pixel on an edge here and there (the corners computed another way).
    EXPECT_LE(pixelsApart(instanced, merged, 6), 12);
  }
}
// An opaque box is drawn from the three faces towards the eye: boxes all round the camera,
// turned, leaning and stretched, one the eye is level with (inside its slab between two faces)
// and one it stands beside, against full detail (every face, both sides): the same picture from
// half the triangles.
TEST(Draw, BoxesDrawOnlyTheFacesTowardsTheEye) {
  BareRenderer b;
  if (!b.open()) GTEST_SKIP() << "no GL here: " << b.win.error();
  ASSERT_TRUE(b.scene.init()) << b.scene.error();
  DrawList l;
  const Vec4 grey(0.7f, 0.7f, 0.72f, 1);
  l.opaque[int(MeshId::Box)] = {windowBox({0, -3, 12}, {6, 4, 5}, grey, 0.6f),
                                windowBox({-7, 2, 14}, {3, 9, 2}, {0.8f, 0.5f, 0.4f, 1}, -0.4f, 0.3f),
                                windowBox({6, 0, 9}, {2, 1, 8}, {0.4f, 0.6f, 0.8f, 1}, 1.1f, -0.5f),
                                windowBox({0, 0.5f, 30}, {40, 6, 3}, grey),          // the eye level with it
                                windowBox({2.5f, -1, 3}, {1, 1, 6}, grey, 0, 0.1f),  // beside the eye
                                windowBox({-3, -6, 4}, {5, 2, 5}, grey, 2.5f)};
  CameraView cam;
  cam.rotation = glm::angleAxis(0.15f, Vec3(1, 0, 0));
  auto draw = [&](bool full) {
    b.scene.setFullDetail(full);
    std::vector<unsigned char> px = b.draw(l, cam);
    return std::pair{b.scene.triangles(), std::move(px)};
  };
  const auto [fullTriangles, fullPx] = draw(true);
  const auto [triangles, px] = draw(false);
  EXPECT_EQ(fullTriangles, 6 * 12 + 1) << "every box and the sky";
  EXPECT_EQ(triangles, 6 * 6 + 1);
  EXPECT_LE(pixelsApart(fullPx, px, 6), 6);
}

// The sky fills only what the opaque passes left empty, whatever the depth: a box just inside the
// far plane still shows in front of it.
TEST(Draw, SkyStaysBehindTheFarthestGeometry) {
  BareRenderer b;
  if (!b.open()) GTEST_SKIP() << "no GL here: " << b.win.error();
  ASSERT_TRUE(b.scene.init()) << b.scene.error();
  DrawList l;
  l.env.fogStart = 5000;  // no distance fog: the box keeps its own colour
  l.env.fogEnd = 6000;
  Instance in;
  in.model = glm::translate(Mat4(1), Vec3(0, 0, 590)) * glm::scale(Mat4(1), Vec3(200, 200, 1));
  in.color = Vec4(0.9f, 0.1f, 0.1f, 1);
  in.extra = Vec4(1, 0, 0, 0);  // fully emissive: its colour whatever the light
  l.opaque[int(MeshId::Box)].push_back(in);
  CameraView cam;
  cam.farPlane = 600;
  const std::vector<unsigned char> px = b.draw(l, cam);
  const unsigned char* c = &px[(size_t(b.H / 2) * b.W + b.W / 2) * 4];
  EXPECT_GT(int(c[0]), 200);
  EXPECT_LT(int(c[2]), 80) << "the sky drew over the box";
}

// The lit shader's variants (one per pattern) against the one program that branches on each
// instance's pattern: upright planes of every pattern and an unknown one, listed out of the
// variants' order, and two see-through planes whose listed order the blending shows (the later
// one on top), on a black backing. Every plane is drawn, the patterns show, the pictures match.
TEST(Draw, PatternVariantsDrawAsTheBranchingShader) {
  BareRenderer b;
  if (!b.open()) GTEST_SKIP() << "no GL here: " << b.win.error();
  ASSERT_TRUE(b.scene.init()) << b.scene.error();
  auto plane = [](Vec3 c, float size, Vec4 color, float pattern, float emissive = 0) {
    Instance in;  // facing the camera (-Z)
    in.model = glm::translate(Mat4(1), c) * glm::rotate(Mat4(1), -1.5707964f, Vec3(1, 0, 0)) *
               glm::scale(Mat4(1), Vec3(size, 1, size));
    in.color = color;
    in.extra = Vec4(emissive, pattern, 0, 0);
    return in;
  };
  DrawList l;
  l.env.fogStart = 5000;  // no distance fog
  l.env.fogEnd = 6000;
  l.env.fogColor = Vec4(0.3f, 0.8f, 0.2f, 1);  // the fog pattern's clouds apart from the sky
  const float xs[] = {-25, -15, -5, 5, 15, 25};
  const Pattern order[] = {Pattern::Stripes, Pattern::None, Pattern::Checker, Pattern(9), Pattern::Windows, Pattern::Fog};
  for (int i = 0; i < 6; ++i)
    l.opaque[int(MeshId::Plane)].push_back(plane({xs[i], 6, 30}, 9, {0.9f, 0.5f, 0.2f + 0.1f * i, 1}, float(order[i])));
  l.opaque[int(MeshId::Plane)].push_back(plane({0, -7.5f, 25}, 10, {0, 0, 0, 1}, 0, 1));
  l.transparent[int(MeshId::Plane)] = {plane({-2, -6, 20}, 8, {1, 0, 0, 0.5f}, float(Pattern::Stripes), 1),
                                       plane({2, -6, 20}, 8, {0, 0, 1, 0.5f}, float(Pattern::None), 1)};
  CameraView cam;
  auto draw = [&](bool branching) {
    b.scene.setFullDetail(branching);
    return b.draw(l, cam);
  };
  const std::vector<unsigned char> variants = draw(false), branching = draw(true);
  DrawList empty = l;
  for (auto& v : empty.opaque) v.clear();
  for (auto& v : empty.transparent) v.clear();
  const std::vector<unsigned char> sky = b.draw(empty, cam);
  ASSERT_EQ(variants.size(), branching.size());
  long differ = 0;
  for (size_t i = 0; i < variants.size(); i += 4)
    for (int c = 0; c < 3; ++c) differ += std::abs(int(variants[i + c]) - int(branching[i + c])) > 2;
  EXPECT_EQ(differ, 0) << "pixel channels that differ";
  auto px = [&](const std::vector<unsigned char>& p, int x, int y) { return &p[(size_t(y) * b.W + x) * 4]; };
  // Each plane, 9 units wide 30 away, covers about 186 pixels square round its centre.
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE("plane " + std::to_string(i));
    const int cx = int(b.W / 2 + xs[i] / 30 / (0.57735f * b.W / b.H) * b.W / 2), cy = int(b.H / 2 - 0.2f / 0.57735f * b.H / 2);
    long off = 0, dark = 0, bright = 0, n = 0;
    for (int y = cy - 60; y <= cy + 60; y += 3)
      for (int x = cx - 60; x <= cx + 60; x += 3, ++n) {
        const unsigned char *p = px(variants, x, y), *s = px(sky, x, y);
        int d = 0;
        for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(int(p[c]) - int(s[c])));
        off += d > 30;
        dark += p[0] < 60 && p[1] < 60 && p[2] < 60;
        bright += p[0] > 140 && p[1] > 140 && p[2] > 140;
      }
    EXPECT_GT(off, n * 9 / 10) << "the plane is not drawn";
    if (order[i] == Pattern::Checker) {  // dark and light squares
      EXPECT_GT(dark, n / 4);
      EXPECT_GT(bright, n / 4);
    }
  }
  // Where the see-through planes overlap, the later listed (blue) lies over the striped red one.
  const unsigned char* o = px(variants, b.W / 2, int(b.H / 2 + 0.3f / 0.57735f * b.H / 2));
  EXPECT_GT(int(o[2]), int(o[0]) + 30) << int(o[0]) << "," << int(o[1]) << "," << int(o[2]);
}

// Rounded boxes from the atlas's corner masks against ImGui's own anti-aliased fill: the same
// pixels but for a few steps on the rounded edges, for boxes of the labels' shapes at any
// sub-pixel place, radius and alpha, over a light and a dark ground, in a third of the triangles.
TEST(Draw, CornerMasksFillAsImGuiDoes) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  World world;
  loadDevRace(world);
  GameWindow win;
  if (!openHidden(win)) GTEST_SKIP() << "no GL here: " << win.error();
  settle(world, win);  // builds the font atlas and its masks
  const CornerMasks& masks = win.ui().fonts().corners();
  const int W = win.width(), H = win.height();
  struct Case {
    float x, y, w, h, rounding;
    ImU32 col;
  };
  const Case cases[] = {
      {100.3f, 80.7f, 90, 15.5f, 7, IM_COL32(10, 16, 30, 110)},    // a label's pill at the smallest size
      {300.55f, 81.1f, 140.2f, 26.6f, 12.1f, IM_COL32(10, 16, 30, 60)},  // the largest, faded
      {500.9f, 90.25f, 60, 30, 5.3f, IM_COL32(250, 200, 40, 255)},  // opaque, a rounded rectangle
      {650.05f, 70.5f, 200, 40, 15.9f, IM_COL32(30, 220, 120, 200)},
      {900.5f, 100.5f, 41.3f, 19.9f, 9.45f, IM_COL32(255, 255, 255, 255)},
  };
  struct Ground {
    float r, g, b;
  };
  long triangles[2] = {0, 0};
  for (const Ground& ground : {Ground{0.9f, 0.92f, 0.95f}, Ground{0.05f, 0.08f, 0.1f}}) {
    std::vector<unsigned char> px[2];
    for (int masked = 0; masked < 2; ++masked) {
      ImDrawList dl(ImGui::GetDrawListSharedData());
      dl._ResetForNewFrame();
      dl.PushClipRect(ImVec2(0, 0), ImVec2(float(W), float(H)));
      dl.PushTextureID(ImGui::GetIO().Fonts->TexID);
      for (const Case& c : cases) {
        if (masked) masks.fill(dl, c.x, c.y, c.x + c.w, c.y + c.h, c.col, c.rounding);
        else dl.AddRectFilled(ImVec2(c.x, c.y), ImVec2(c.x + c.w, c.y + c.h), c.col, c.rounding);
      }
      triangles[masked] = dl.IdxBuffer.Size / 3;
      glViewport(0, 0, W, H);
      glDisable(GL_SCISSOR_TEST);
      glClearColor(ground.r, ground.g, ground.b, 1);
      glClear(GL_COLOR_BUFFER_BIT);
      drawUiList(dl, W, H);
      px[masked] = win.readPixels();
    }
    int largest = 0;
    long touched = 0;
    for (size_t i = 0; i < px[0].size(); i += 4) {
      int d = 0;
      for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(int(px[0][i + c]) - int(px[1][i + c])));
      largest = std::max(largest, d);
      touched += px[0][i] != px[1][i] || px[0][i + 1] != px[1][i + 1] || px[0][i + 2] != px[1][i + 2];
    }
    // At most 16 of 255 apart (6 %, where a box is opaque): the masks come in radius steps of an
    // eighth of a pixel and texels of a quarter.
    EXPECT_LE(largest, 16) << touched << " pixels differ at all";
  }
  EXPECT_EQ(triangles[1], 18 * long(std::size(cases)));
  EXPECT_GE(triangles[0], 46 * long(std::size(cases)));
}

// The screen UI laid over the frame from its kept layer against drawn directly: the same picture
// (the layer's 8-bit sums may round a step apart), drawn into the layer once while it stays the
// same, and anew when it changes.
TEST(Draw, UiLayerKeepsThePicture) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  World world;
  loadDevRace(world);
  GameWindow win;
  if (!openHidden(win)) GTEST_SKIP() << "no GL here: " << win.error();
  settle(world, win);
  auto draw = [&](bool layer) {
    win.setUiLayer(layer);
    win.render(world, 0);
    return win.readPixels();
  };
  auto largestStep = [](const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    int d = 0;
    for (size_t i = 0; i < a.size(); ++i)
      if (i % 4 != 3) d = std::max(d, std::abs(int(a[i]) - int(b[i])));
    return d;
  };
  for (const char* caption : {"", "关卡 99"}) {
    SCOPED_TRACE(std::string("caption '") + caption + "'");
    if (*caption) {  // a new text: the layer no longer holds what the UI draws
      auto* t = world.findPath("Canvas/GamePanel/PlayButton")->getInChildren<Text>();
      ASSERT_NE(t, nullptr);
      t->text = caption;
    }
    const std::vector<unsigned char> direct = draw(false);
    const long before = win.uiLayer().updates();
    const std::vector<unsigned char> drawnIn = draw(true);
    const std::vector<unsigned char> kept = draw(true);
    // Unchanged since the settling frames the layer holds it already; a new caption is drawn
    // into the layer once, then laid over from it.
    EXPECT_EQ(win.uiLayer().updates(), before + (*caption ? 1 : 0));
    EXPECT_GT(win.uiLayer().tiles(), 0u);
    ASSERT_EQ(direct.size(), kept.size());
    EXPECT_LE(largestStep(direct, drawnIn), 2);
    EXPECT_LE(largestStep(direct, kept), 2);
  }
}
}  // namespace
