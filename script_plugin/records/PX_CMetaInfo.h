// PX.CMetaInfo: a script's view of one package folder's "meta.inf". The native object owns
// the library's metadata object; its destruction writes what changed since the last Save.
#pragma once
#include <glibmm/ustring.h>

#include "PluginInterface.h"

namespace OZM {
class CMetaInfo;
}

class PX_CMetaInfo {
 public:
  explicit PX_CMetaInfo(const Glib::ustring& folder);
  ~PX_CMetaInfo();
  PX_CMetaInfo(const PX_CMetaInfo&) = delete;
  PX_CMetaInfo& operator=(const PX_CMetaInfo&) = delete;

  OZM::CMetaInfo* Info() const { return mMetaInfo; }

  // Hooks: made on the folder of the first argument ("null" without one).
  static void Constructor(FnInfo* fn);
  static void Destructor(FnInfo* fn);

  // Instance methods.
  static void IsValid(FnInfo* fn);
  static void IsHidden(FnInfo* fn);
  static void SetHidden(FnInfo* fn);
  static void GetProductId(FnInfo* fn);
  static void SetProductId(FnInfo* fn);
  static void GetPackageVersion(FnInfo* fn);
  static void GetDeviceType(FnInfo* fn);
  static void GetPackageName(FnInfo* fn);
  static void SetPackageName(FnInfo* fn);
  static void GetPackageId(FnInfo* fn);
  static void SetPackageId(FnInfo* fn);
  static void GetShortName(FnInfo* fn);
  static void SetShortName(FnInfo* fn);
  static void GetPackageType(FnInfo* fn);
  static void SetPackageType(FnInfo* fn);
  static void GetPublisher(FnInfo* fn);
  static void GetDeveloper(FnInfo* fn);
  static void SetDeveloper(FnInfo* fn);
  static void GetPartNumber(FnInfo* fn);
  static void SetPartNumber(FnInfo* fn);
  static void GetIcon(FnInfo* fn);
  static void SetIcon(FnInfo* fn);
  static void GetPreviewImage(FnInfo* fn);
  static void SetPreviewImage(FnInfo* fn);
  static void GetLargeIcon(FnInfo* fn);
  static void GetAppSo(FnInfo* fn);
  static void GetTagInt(FnInfo* fn);
  static void GetTagString(FnInfo* fn);
  static void GetPathToUploadContent(FnInfo* fn);
  static void SetPathToUploadContent(FnInfo* fn);
  static void Save(FnInfo* fn);

 private:
  OZM::CMetaInfo* mMetaInfo;
};
