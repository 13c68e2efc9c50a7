// Package type and upload data type names.
#include <gtest/gtest.h>

#include <SparvoJSON/PackageType.h>

// "LanguagePackExtended" is stored as its first 15 characters, "LanguagePackExt", and == compares
// against that shortened text while ignoring case, so the full name no longer matches but the
// lower-case short one does.
TEST(PackageType, NamesCaseAndOrder) {
  tPackageType longType("LanguagePackExtended");
  EXPECT_STREQ("LanguagePackExt", longType.ToString());
  EXPECT_FALSE(longType == "LanguagePackExtended");
  EXPECT_TRUE(longType == "languagepackext");
  EXPECT_TRUE(tPackageType("SYSTEM") == kPackageTypeSystem);
  // Although == ignores case, < does not: "System" sorts before "system" because 'S' has a lower
  // byte value than 's', and the reverse comparison is false.
  EXPECT_TRUE(tPackageType("System") < tPackageType("system"));
  EXPECT_FALSE(tPackageType("system") < tPackageType("System"));
  EXPECT_TRUE(kPackageTypeInvalid == "");
  // A null name gives the same empty value as kPackageTypeInvalid.
  EXPECT_TRUE(tPackageType(nullptr) == kPackageTypeInvalid);
  EXPECT_TRUE(kPackageTypeApp != "Applications");

  tPackageType t("Quiz");
  t = static_cast<const char*>(nullptr);
  EXPECT_STREQ("", t.ToString());
  t = "Application";
  t = "Music";  // the rest of the field is cleared
  EXPECT_STREQ("Music", t.ToString());
  t = kPackageTypeAvatar;
  EXPECT_TRUE(t == "avatar");

  // Upload data types follow the same case-insensitive comparison.
  tUploadDataType u("ccliMAGE");
  EXPECT_TRUE(u == kUploadDataTypeTumbletCCL);
  EXPECT_TRUE(kUploadDataTypeInvalid == "");
  EXPECT_STREQ("CartOZM", kUploadDataTypeTumbletCartOZM.ToString());
  EXPECT_STREQ("ZinSNMappings", kPackageTypeZinSNMappings.ToString());
}
