// The package fixture builder writes folders that the data library reads as packages.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <SparvoJSON/MetaInfo.h>
#include <SparvoJSON/TesselInterface.h>
#include "PackageTree.h"

// One package using every builder option is read back through the data library's CMetaInfo and
// through the file system.
TEST(PackageTree, WritesAPackageTheDataLibraryReads) {
  pkgtree::Package p = pkgtree::App("Maze", "ID-Maze", "Maze Run");
  p.device = "TumbletRanger";
  p.deviceAccess = "0";
  p.meta = "ProfileAccess=1,2\nCategory=\"Puzzle\"\n";
  p.gameInfo = "{\"Title\": \"Maze!\"}";
  p.doom = true;
  p.installTime = 1000000;
  p.files["Art/big.png"] = "big";
  const std::string folder = pkgtree::WriteProgram(p);
  // The folder is named by App's first argument under the program files root.
  EXPECT_EQ("/PX/Bulk/ProgramFiles/Maze", folder);

  OZM::CMetaInfo meta(folder);
  ASSERT_TRUE(meta.IsValid());
  EXPECT_EQ("ID-Maze", meta.GetPackageId());
  // App's defaults: version 1.0.0, icon.png and main.swf, checked below.
  EXPECT_EQ("1.0.0", meta.GetPackageVersion());
  EXPECT_EQ("Maze Run", meta.GetPackageName());
  EXPECT_EQ("TumbletRanger", meta.GetDeviceType());
  EXPECT_EQ("icon.png", meta.GetIcon());
  EXPECT_EQ("main.swf", meta.GetAppSo());
  EXPECT_EQ("Puzzle", meta.GetTagString("Category"));
  EXPECT_FALSE(meta.GetPackageType() != tPackageType("Application"));
  EXPECT_EQ(0u, meta.GetDeviceAccess());
  unsigned long* slots = nullptr;
  // "1,2" gives two slots; the array is allocated by the library and freed through
  // CTesselInterface::Free.
  EXPECT_EQ(2u, meta.GetProfileAccess(slots));
  CTesselInterface::Free(slots);

  EXPECT_EQ("{\"Title\": \"Maze!\"}", pxtest::ReadFile(folder + "/GameInfo.json"));
  EXPECT_TRUE(pxtest::Exists(folder + "/doom"));
  // The builder fills the icon with "icon of " and the package id.
  EXPECT_EQ("icon of ID-Maze", pxtest::ReadFile(folder + "/icon.png"));
  EXPECT_EQ("big", pxtest::ReadFile(folder + "/Art/big.png"));
  struct stat st;
  // The virtual path is mapped to the real one for stat; installTime set meta.inf's modification
  // time.
  ASSERT_EQ(0, stat(pxtest::Host(folder + "/meta.inf").c_str(), &st));
  EXPECT_EQ(1000000, st.st_mtime);

  // Cartridge packages go under /PX/Cart instead.
  EXPECT_EQ("/PX/Cart/Cart1", pkgtree::WriteCartridge(pkgtree::App("Cart1", "ID-Cart", "Cart")));
  EXPECT_TRUE(OZM::CMetaInfo("/PX/Cart/Cart1").IsValid());
}
