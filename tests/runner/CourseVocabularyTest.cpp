// The two name tests every runner uses to recognise course objects.
#include <gtest/gtest.h>

#include "runner/CourseVocabulary.h"
#include "support/TestWorld.h"

namespace {
using game::NameContain;
using game::NameContains;

struct NameCase {
  const char* name;
  bool buildingPrefix;  // NameContain("Building", ·)
  bool climbable;       // NameContains(ClimbObjects, ·)
};

TEST(CourseVocabulary, PrefixAndClimbableTests) {
  testsupport::TestWorld tw;
  const NameCase cases[] = {
      {"Building", true, true},
      {"building", true, true},
      {"BUILDING_12", true, true},
      {"BuIlDiNg (3)", true, true},
      {"Building 7", true, true},
      {"OldBuilding", false, false},   // Building later in the name
      {" Building", false, false},
      {"Buildin", false, false},       // shorter than the prefix
      {"", false, false},
      {"Grilling_2", false, true},     // capitalised grilling is climbable
      {"grilling", false, true},
      {"SC_Prop_Construction_01", false, true},
      {"sc_prop_roof_entrance", false, true},
      {"SC_Prop_Roof", false, false},
      {"VerticalFog", false, false},
  };
  for (const NameCase& c : cases) {
    engine::SceneObject& o = tw.world().createObject(c.name);
    EXPECT_EQ(NameContain("Building", o), c.buildingPrefix) << '"' << c.name << '"';
    EXPECT_EQ(NameContains(game::course::kClimbObjects, o), c.climbable) << '"' << c.name << '"';
  }
}
}  // namespace
