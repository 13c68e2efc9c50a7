// CMilestones: per-slot Milestones.json, refused for players outside the slots 0 to 2.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <SparvoJSON/Milestones.h>
#include "DeviceRootEnvironment.h"
#include "Plovix/Tessel/Host/AtomicFileControl.h"
#include "Plovix/Tessel/Host/CoreControl.h"

namespace {

// Slot 1 gives /PX/Bulk/Data/Local/1/Milestones.json.
std::string FileOf(int slot) { return "/PX/Bulk/Data/Local/" + std::to_string(slot) + "/Milestones.json"; }

void SelectPlayer(int player) {
  char text[64];
  // The player is written as eight hex digits, e.g. 2 gives 0x00000002, and -1 becomes 0xFFFFFFFF
  // through the unsigned cast.
  snprintf(text, sizeof(text), "CurrProfile=0x%08X\n", static_cast<unsigned>(player));
  pxtest::WriteFile("/PX/Bulk/settings.cfg", text);
}

using Names = std::vector<Glib::ustring>;

}  // namespace

// Instance returns one shared object, and the calls without a player act on the player in
// settings.cfg. GetMatch returns the given names that exist, in the given order and with repeats,
// so b,a,c,b gives b,a,b.
TEST(Milestones, AddKeepsAnObjectOfNamesInKeyOrder) {
  SelectPlayer(1);
  CMilestones* m = CMilestones::Instance();
  EXPECT_EQ(m, CMilestones::Instance());
  EXPECT_TRUE(m->Add("b"));
  EXPECT_EQ("{\"b\": true}\n\n", pxtest::ReadFile(FileOf(1)));
  EXPECT_TRUE(m->Add("a"));
  EXPECT_FALSE(m->Add("a"));  // already there: the file stays
  EXPECT_EQ("{\"a\": true,\"b\": true}\n\n", pxtest::ReadFile(FileOf(1)));
  EXPECT_EQ((Names{"a", "b"}), m->Get());
  EXPECT_EQ((Names{"a", "b"}), m->Get(kPlayerID_1));
  EXPECT_EQ((Names{"b", "a", "b"}), m->GetMatch({"b", "a", "c", "b"}));
  EXPECT_TRUE(m->Get(kPlayerID_2).empty());
}

TEST(Milestones, RemoveByNameAndWholeFiles) {
  SelectPlayer(0);
  CMilestones* m = CMilestones::Instance();
  // Remove of a name fails when the file is missing and creates no file, though the slot folder
  // exists afterwards.
  EXPECT_FALSE(m->Remove("a"));  // no file: refused, and none is made
  EXPECT_FALSE(pxtest::Exists(FileOf(0)));
  EXPECT_TRUE(pxtest::Exists("/PX/Bulk/Data/Local/0"));
  EXPECT_TRUE(m->Remove());  // nothing to delete is fine
  ASSERT_TRUE(m->Add("a"));
  ASSERT_TRUE(m->Add("b"));
  EXPECT_FALSE(m->Remove("c"));
  EXPECT_TRUE(m->Remove("a"));
  EXPECT_EQ("{\"b\": true}\n\n", pxtest::ReadFile(FileOf(0)));
  EXPECT_TRUE(m->ClearAll());
  EXPECT_FALSE(pxtest::Exists(FileOf(0)));
  pxtest::WriteFile(FileOf(2), "{\"x\": true}");
  // Player 5 is outside the slots, so the call is refused.
  EXPECT_FALSE(m->ClearAll(static_cast<tPlayerID>(5)));
  EXPECT_TRUE(m->ClearAll(kPlayerID_2));
  EXPECT_FALSE(pxtest::Exists(FileOf(2)));
}

TEST(Milestones, PlayersOutsideTheSlotsAreRefused) {
  CMilestones* m = CMilestones::Instance();
  // For 3 and -1 every call fails or is empty, and no slot folder is created.
  for (int player : {3, -1}) {
    SelectPlayer(player);
    EXPECT_FALSE(m->Add("a")) << player;
    EXPECT_FALSE(m->Remove("a"));
    EXPECT_FALSE(m->Remove());
    EXPECT_FALSE(m->ClearAll());
    EXPECT_TRUE(m->Get().empty());
    EXPECT_TRUE(m->GetMatch({"a"}).empty());
  }
  for (int player : {3, -1, -2, -3}) EXPECT_TRUE(m->Get(static_cast<tPlayerID>(player)).empty());
  EXPECT_FALSE(pxtest::Exists("/PX/Bulk/Data/Local/3"));
  EXPECT_FALSE(pxtest::Exists("/PX/Bulk/Data/Local/-1"));
}

TEST(Milestones, UnreadableFilesAreNeitherReplacedNorListed) {
  SelectPlayer(2);
  CMilestones* m = CMilestones::Instance();
  // None of these contents is a JSON object, so each call is refused, the file keeps its text and
  // no assert is raised.
  for (const char* content : {"{broken", "[1, 2]", "7"}) {
    pxtest::WriteFile(FileOf(2), content);
    Plovix::Tessel::Host::ClearCapturedAsserts();
    EXPECT_FALSE(m->Add("a")) << content;
    EXPECT_FALSE(m->Remove("a"));
    EXPECT_TRUE(m->Get().empty());
    EXPECT_TRUE(m->GetMatch({"a"}).empty());
    EXPECT_EQ(content, pxtest::ReadFile(FileOf(2)));
    EXPECT_TRUE(Plovix::Tessel::Host::CapturedAsserts().empty()) << content;  // no wrong-type access
  }
  EXPECT_TRUE(m->Remove());  // a broken file can still be deleted
  EXPECT_FALSE(pxtest::Exists(FileOf(2)));
}

TEST(Milestones, AddReportsAFailedSave) {
  SelectPlayer(1);
  CMilestones* m = CMilestones::Instance();
  ASSERT_TRUE(m->Add("a"));
  // The fault makes the next rename fail, so the second Add reports false and Get still lists only
  // "a".
  Plovix::Tessel::Host::InjectAtomicFault(Plovix::Tessel::Host::AtomicFault::Rename);
  EXPECT_FALSE(m->Add("b"));
  EXPECT_EQ((Names{"a"}), m->Get());
}
