// Package type and upload data type names: 16-byte fields holding at most 15 characters.
// Equality ignores case; the package type's ordering does not.
#pragma once
#include <SparvoJSON/SparvoJSONExport.h>

namespace SparvoInternal {
const unsigned int kTypeNameChars = 15;

// Zero-fills the 16-byte field and copies at most 15 characters of the name (null: empty).
constexpr void CopyTypeName(char (&field)[16], char const* name) {
  for (char& c : field) c = '\0';
  for (unsigned int i = 0; name != nullptr && i < kTypeNameChars && name[i] != '\0'; ++i) field[i] = name[i];
}

// Same length and equal characters after conversion to lower case (null: empty).
bool TypeNamesEqual(char const* a, char const* b);
}  // namespace SparvoInternal

class SPARVOJSON_API tPackageType {
 public:
  // The empty type, or the first 15 characters of a name (null: empty).
  constexpr tPackageType() : mName{} {}
  constexpr tPackageType(char const* name) : mName{} { SparvoInternal::CopyTypeName(mName, name); }
  constexpr tPackageType(tPackageType const& other) : mName{} { SparvoInternal::CopyTypeName(mName, other.mName); }

  tPackageType& operator=(char const* name);
  tPackageType& operator=(tPackageType const& other);

  // The name, owned by the object.
  char const* ToString() const { return mName; }

  bool operator==(tPackageType const& other) const;
  bool operator==(char const* name) const;
  bool operator!=(tPackageType const& other) const { return !(*this == other); }
  bool operator!=(char const* name) const { return !(*this == name); }
  // Case-sensitive byte order of the first 15 bytes.
  bool operator<(tPackageType const& other) const;

 private:
  char mName[16];
};

class SPARVOJSON_API tUploadDataType {
 public:
  // As tPackageType.
  constexpr tUploadDataType() : mName{} {}
  constexpr tUploadDataType(char const* name) : mName{} { SparvoInternal::CopyTypeName(mName, name); }
  constexpr tUploadDataType(tUploadDataType const& other) : mName{} {
    SparvoInternal::CopyTypeName(mName, other.mName);
  }

  tUploadDataType& operator=(char const* name);
  tUploadDataType& operator=(tUploadDataType const& other);

  // The name, owned by the object.
  char const* ToString() const { return mName; }

  bool operator==(tUploadDataType const& other) const;
  bool operator==(char const* name) const;
  bool operator!=(tUploadDataType const& other) const { return !(*this == other); }
  bool operator!=(char const* name) const { return !(*this == name); }

 private:
  char mName[16];
};

SPARVOJSON_API extern const tPackageType kPackageTypeSystem;
SPARVOJSON_API extern const tPackageType kPackageTypeApp;
SPARVOJSON_API extern const tPackageType kPackageTypeAll;
SPARVOJSON_API extern const tPackageType kPackageTypeInvalid;
SPARVOJSON_API extern const tPackageType kPackageTypeRawBin;
SPARVOJSON_API extern const tUploadDataType kUploadDataTypeInvalid;
SPARVOJSON_API extern const tUploadDataType kUploadDataTypeTumbletCCL;
SPARVOJSON_API extern const tUploadDataType kUploadDataTypeTumbletCartOZM;
SPARVOJSON_API extern const tPackageType kPackageTypeDemoApp;
SPARVOJSON_API extern const tPackageType kPackageTypeAvatar;
SPARVOJSON_API extern const tPackageType kPackageTypeCYO;
SPARVOJSON_API extern const tPackageType kPackageTypeMDL;
SPARVOJSON_API extern const tPackageType kPackageTypeCartData;
SPARVOJSON_API extern const tPackageType kPackageTypeFlash;
SPARVOJSON_API extern const tPackageType kPackageTypeQuiz;
SPARVOJSON_API extern const tPackageType kPackageTypeMusic;
SPARVOJSON_API extern const tPackageType kPackageTypeCustomFlash;
SPARVOJSON_API extern const tPackageType kPackageTypeCustomSpanish;
SPARVOJSON_API extern const tPackageType kPackageTypeLanguage;
SPARVOJSON_API extern const tPackageType kPackageTypeMendrelROM;
SPARVOJSON_API extern const tPackageType kPackageTypeWimboLogging;
SPARVOJSON_API extern const tPackageType kVirtualPackageTypeDownload;
SPARVOJSON_API extern const tPackageType kVirtualPackageTypeUpload;
SPARVOJSON_API extern const tPackageType kPackageTypeLanguagePack;
SPARVOJSON_API extern const tPackageType kPackageTypeConsumable;
SPARVOJSON_API extern const tPackageType kPackageTypeZinSNMappings;
