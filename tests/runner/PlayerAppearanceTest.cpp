// Dressing the player's runner in the saved character and bracelets.
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "prefkeys/PrefKeys.h"
#include "runner/Player.h"
#include "support/TestWorld.h"

namespace {
using game::Player;
using testsupport::RunnerRig;
using testsupport::RunnerSpec;
using testsupport::TestWorld;

// Path from the model's root down to its left hand, one bone per slash. If a bone anywhere along
// the chain is missing, the lookup in wrist() fails and the wrist reads as empty.
const char* const kLeft = "mixamorig:Hips/mixamorig:Spine/mixamorig:Spine1/mixamorig:Spine2/mixamorig:LeftShoulder/"
                          "mixamorig:LeftArm/mixamorig:LeftForeArm/mixamorig:LeftHand";
const char* const kRight = "mixamorig:Hips/mixamorig:Spine/mixamorig:Spine1/mixamorig:Spine2/mixamorig:RightShoulder/"
                           "mixamorig:RightArm/mixamorig:RightForeArm/mixamorig:RightHand";

// A runner on a roof with four characters (Char1 has no left hand) and four bracelets.
struct Wardrobe {
  TestWorld tw;
  RunnerRig<Player> r;
  // Both arrays are filled before any test calls begin(), because setup dresses the runner from
  // them. begin() is left to the test so that it can set the saved selection first.
  Wardrobe() {
    tw.roof(-20, 20);
    r = tw.placeRunner<Player>(RunnerSpec{});
    for (int i = 0; i < 4; ++i) {
      const std::string c = "Char" + std::to_string(i);
      r.runner->players.push_back(tw.addTemplate(c, TestWorld::characterNode(c, i != 1)));
      const std::string b = "Bracelet" + std::to_string(i);
      r.runner->Breclets.push_back(tw.addTemplate(b, {{"name", b}}));
    }
  }
  Player& p() { return *r.runner; }
  /// Names of the holder's children from index 1 on.
  std::vector<std::string> models() const {
    std::vector<std::string> out;
    // Child 0 is the first-place marker, so models start at 1. A replaced model is still listed
    // until the end of the frame in which it was removed.
    for (size_t i = 1; i < r.holder->childCount(); ++i) out.push_back(r.holder->child(i)->name());
    return out;
  }
  /// Names of the bracelets on one wrist of the model now at index 1.
  std::vector<std::string> wrist(const char* path) const {
    std::vector<std::string> out;
    // A hand bone that is missing gives an empty list, the same as a bare wrist. The holder must
    // already have a child at index 1, as the result of child(1) is used unchecked.
    if (engine::SceneObject* hand = r.holder->child(1)->findChild(path))
      for (auto* c : hand->children()) out.push_back(c->name());
    return out;
  }
};

using Names = std::vector<std::string>;

TEST(PlayerAppearance, FreshInstallWearsCharacter0WithBracelet0OnBothWrists) {
  Wardrobe w;
  w.tw.begin();  // setup dresses; the placed model goes at the end of this frame
  EXPECT_EQ(w.models(), (Names{"Char0"}));
  EXPECT_EQ(w.wrist(kLeft), (Names{"Bracelet0"}));
  EXPECT_EQ(w.wrist(kRight), (Names{"Bracelet0"}));
  EXPECT_FALSE(w.p().player.alive()) << "setup took the old model, gone now";
  // The player handle is not set by the dressing itself; it stays dead until a later frame's model
  // check, hence one more frame.
  w.tw.stepFrames(1);
  EXPECT_EQ(w.p().player.get(), w.r.holder->child(1)) << "the model check picks up the new model";
  EXPECT_EQ(w.r.holder->child(0), w.r.marker) << "the first-place marker is never touched";
}

TEST(PlayerAppearance, ShopSelectionReDressesWithinTheFrame) {
  Wardrobe w;
  w.tw.begin();
  game::prefkeys::Selected.set(2);
  game::prefkeys::Selectedbrec.set(3);
  w.p().ChangeCH();
  EXPECT_EQ(w.models(), (Names{"Char0", "Char2"})) << "both models within the frame of the call";
  w.tw.stepFrames(1);
  EXPECT_EQ(w.models(), (Names{"Char2"}));
  EXPECT_EQ(w.wrist(kLeft), (Names{"Bracelet3"}));
  EXPECT_EQ(w.wrist(kRight), (Names{"Bracelet3"}));
  EXPECT_EQ(w.p().lefthand.get(), w.r.holder->child(1)->findChild(kLeft));

  // A new bracelet alone re-dresses the whole model; never two bracelets on one wrist.
  game::prefkeys::Selectedbrec.set(1);
  // Changing a saved value does nothing by itself; ChangeCH() has to be called to read it.
  w.p().ChangeCH();
  w.tw.stepFrames(1);
  EXPECT_EQ(w.models(), (Names{"Char2"}));
  EXPECT_EQ(w.wrist(kLeft), (Names{"Bracelet1"}));
  EXPECT_EQ(w.wrist(kRight), (Names{"Bracelet1"}));
}

// begin() leaves Char0, then the two calls add Char2 and Char3 within one frame. The second
// dressing must also discard Char2, a model that has not lived through a frame yet.
TEST(PlayerAppearance, TwoDressingsInOneFrameLeaveOneModel) {
  Wardrobe w;
  w.tw.begin();
  game::prefkeys::Selected.set(2);
  w.p().ChangeCH();
  game::prefkeys::Selected.set(3);
  w.p().ChangeCH();
  w.tw.stepFrames(1);
  EXPECT_EQ(w.models(), (Names{"Char3"}));
}

TEST(PlayerAppearance, SavedIndexOutsideItsArrayFallsBackToZeroWithOneLogLine) {
  // Each array has four entries, so 0 to 3 are valid. 7 and 4 lie past the end, -1 and -3 below
  // the start. Only one index is bad per row, which is why one log line is expected.
  struct Case {
    int selected, bracelet;
  } cases[] = {{7, 0}, {-1, 0}, {0, 4}, {0, -3}};
  for (const Case& c : cases) {
    Wardrobe w;
    game::prefkeys::Selected.set(c.selected);
    game::prefkeys::Selectedbrec.set(c.bracelet);
    w.tw.begin();
    SCOPED_TRACE(std::to_string(c.selected) + "/" + std::to_string(c.bracelet));
    EXPECT_EQ(w.models(), (Names{"Char0"}));
    EXPECT_EQ(w.wrist(kLeft), (Names{"Bracelet0"}));
    EXPECT_EQ(w.wrist(kRight), (Names{"Bracelet0"}));
    EXPECT_EQ(engine::Log::tail().size(), 1u);
  }
}

TEST(PlayerAppearance, CharacterWithoutAHandBoneGetsNoBraceletOnThatWrist) {
  Wardrobe w;
  game::prefkeys::Selected.set(1);  // Char1 has no left hand
  w.tw.begin();
  EXPECT_EQ(w.models(), (Names{"Char1"}));
  EXPECT_TRUE(w.wrist(kLeft).empty());
  EXPECT_EQ(w.wrist(kRight), (Names{"Bracelet0"}));
  // The hand handle must not point at a bone of another model when the new one has none.
  EXPECT_FALSE(w.p().lefthand.alive());
  EXPECT_EQ(engine::Log::tail().size(), 1u);
}
}  // namespace
