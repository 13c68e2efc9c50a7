// Package and upload data type names and the constants every user of them gets.
#include <SparvoJSON/PackageType.h>

#include <cctype>
#include <cstring>

namespace SparvoInternal {
// Case-insensitive comparison in which null reads as "". "music" equals "Music", but "Music" and
// "Musics" differ: the loop stops at the shorter name, and the final check sees '\0' against 's'.
bool TypeNamesEqual(char const* a, char const* b) {
  if (a == nullptr) a = "";
  if (b == nullptr) b = "";
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    // The cast to unsigned char keeps tolower defined for bytes above 127.
    if (tolower(static_cast<unsigned char>(*a)) != tolower(static_cast<unsigned char>(*b))) return false;
  }
  return *a == *b;
}
}  // namespace SparvoInternal

using SparvoInternal::CopyTypeName;
using SparvoInternal::TypeNamesEqual;

tPackageType& tPackageType::operator=(char const* name) {
  // CopyTypeName copies the name into the object's own mName.
  CopyTypeName(mName, name);
  return *this;
}

tPackageType& tPackageType::operator=(tPackageType const& other) {
  // Self-assignment is skipped, so CopyTypeName never copies a buffer onto itself.
  if (this != &other) CopyTypeName(mName, other.mName);
  return *this;
}

bool tPackageType::operator==(tPackageType const& other) const { return TypeNamesEqual(mName, other.mName); }
bool tPackageType::operator==(char const* name) const { return TypeNamesEqual(mName, name); }

// Ordering is a case-sensitive byte comparison over at most kTypeNameChars characters, unlike the
// case-insensitive ==.
bool tPackageType::operator<(tPackageType const& other) const {
  return strncmp(mName, other.mName, SparvoInternal::kTypeNameChars) < 0;
}

tUploadDataType& tUploadDataType::operator=(char const* name) {
  CopyTypeName(mName, name);
  return *this;
}

tUploadDataType& tUploadDataType::operator=(tUploadDataType const& other) {
  if (this != &other) CopyTypeName(mName, other.mName);
  return *this;
}

bool tUploadDataType::operator==(tUploadDataType const& other) const { return TypeNamesEqual(mName, other.mName); }
bool tUploadDataType::operator==(char const* name) const { return TypeNamesEqual(mName, name); }

// Shared constants. Because == ignores case, a file's "application" matches kPackageTypeApp.
const tPackageType kPackageTypeSystem("System");
const tPackageType kPackageTypeApp("Application");
const tPackageType kPackageTypeAll("*");
// The two invalid constants are default-constructed and hold whatever name the default constructor
// gives.
const tPackageType kPackageTypeInvalid;
const tPackageType kPackageTypeRawBin("RawBin");
const tUploadDataType kUploadDataTypeInvalid;
const tUploadDataType kUploadDataTypeTumbletCCL("CCLImage");
const tUploadDataType kUploadDataTypeTumbletCartOZM("CartOZM");
const tPackageType kPackageTypeDemoApp("DemoApplication");
const tPackageType kPackageTypeAvatar("Avatar");
const tPackageType kPackageTypeCYO("CYODataset");
const tPackageType kPackageTypeMDL("MicroDownload");
const tPackageType kPackageTypeCartData("CartridgeData");
const tPackageType kPackageTypeFlash("FlashCardSet");
const tPackageType kPackageTypeQuiz("Quiz");
const tPackageType kPackageTypeMusic("Music");
const tPackageType kPackageTypeCustomFlash("Custom");
const tPackageType kPackageTypeCustomSpanish("Spanish");
const tPackageType kPackageTypeLanguage("Language");
const tPackageType kPackageTypeMendrelROM("MendrelROM");
const tPackageType kPackageTypeWimboLogging("WimboLogData");
const tPackageType kVirtualPackageTypeDownload("Download");
const tPackageType kVirtualPackageTypeUpload("Upload");
const tPackageType kPackageTypeLanguagePack("LanguagePack");
const tPackageType kPackageTypeConsumable("Consumable");
const tPackageType kPackageTypeZinSNMappings("ZinSNMappings");
