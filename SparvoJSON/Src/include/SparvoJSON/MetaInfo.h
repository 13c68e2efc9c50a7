// A package folder's meta.inf as typed values, free tags and access lists. Changes stay
// in memory until Save() or until the object is destroyed after a change.
#pragma once
#include <SparvoJSON/PackageType.h>
#include <SparvoJSON/SparvoJSONExport.h>
#include <glibmm/ustring.h>
#include <vector>

class CMetaInfFile;

namespace OZM {

class SPARVOJSON_API CMetaInfo {
 public:
  // Reads folder/meta.inf; a missing file gives empty values and IsValid false.
  explicit CMetaInfo(Glib::ustring const& folder);
  // Copies re-read meta.inf from disk: changes the source has not saved are not carried.
  CMetaInfo(CMetaInfo const& other);
  CMetaInfo& operator=(CMetaInfo const& other);  // drops this object's unsaved changes
  ~CMetaInfo();                                  // writes the file when something changed

  bool Save();  // true when nothing was unsaved or the file was written
  // A real package type, a package ID and a Version; false without a file object.
  bool IsValid() const;

  // Absent keys: "" for texts, 0xFFFFFFFF for numbers (0 and "" without a file object).
  Glib::ustring GetPackageId() const;  // "DeviceAltPkgID", else "PackageID"
  Glib::ustring GetPackageVersion() const;
  Glib::ustring GetDeviceType() const;
  Glib::ustring GetPackageName() const;
  Glib::ustring GetShortName() const;
  Glib::ustring GetPublisher() const;
  Glib::ustring GetDeveloper() const;
  Glib::ustring GetPartNumber() const;
  Glib::ustring GetIcon() const;
  Glib::ustring GetCurricType() const;
  Glib::ustring GetAppSo() const;
  Glib::ustring GetLargeIcon() const;
  Glib::ustring GetPreviewImage() const;
  Glib::ustring GetPathToUploadContent() const;
  tPackageType GetPackageType() const;
  unsigned long GetProductId() const;
  unsigned long GetMDLType() const;
  unsigned long GetDeviceAccess() const;
  bool IsHidden() const;  // an absent "Hidden" hides the package
  // New arrays freed by the caller through CTesselInterface::Free (each item, then the
  // array). An absent key gives 0 and leaves the pointer as it was.
  unsigned long GetDependencies(char**& items) const;
  unsigned long GetProfileAccess(unsigned long*& slots) const;  // an empty value: 0 and null

  // Any key: "" or an empty list when absent, numbers 0xFFFFFFFF.
  Glib::ustring GetTagString(Glib::ustring const& key) const;
  unsigned long GetTagInt(Glib::ustring const& key) const;  // "0x" hexadecimal or decimal
  std::vector<Glib::ustring> GetTagStringList(Glib::ustring const& key) const;
  std::vector<unsigned long> GetTagIntList(Glib::ustring const& key) const;  // items hexadecimal

  // Numbers above 0xFFFFFFFF do not fit the file's 32-bit numbers and are refused.
  bool SetTagString(Glib::ustring const& key, Glib::ustring const& value);
  bool SetTagInt(Glib::ustring const& key, unsigned long value);
  bool SetTagStringList(Glib::ustring const& key, std::vector<Glib::ustring> const& items);
  bool SetTagIntList(Glib::ustring const& key, std::vector<unsigned long> const& items);

  // Typed setters, as SetTagString and SetTagInt: true when stored, false for what the file can't
  // hold; written by Save or on destruction.
  bool SetProductId(unsigned long id);
  bool SetPackageVersion(Glib::ustring const& version);
  bool SetDeviceType(Glib::ustring const& device);
  bool SetPackageName(Glib::ustring const& name);
  bool SetPackageId(Glib::ustring const& id);  // "PackageID" only
  bool SetShortName(Glib::ustring const& name);
  bool SetPublisher(Glib::ustring const& publisher);
  bool SetDeveloper(Glib::ustring const& developer);
  bool SetPartNumber(Glib::ustring const& part);
  bool SetIcon(Glib::ustring const& icon);
  bool SetPackageType(tPackageType const& type);  // refuses the empty type and "*"
  bool SetHidden(bool hidden);
  bool SetPreviewImage(Glib::ustring const& image);
  bool SetPathToUploadContent(Glib::ustring path);
  bool SetProfileAccess(unsigned long const* slots, unsigned long count);  // 0: an empty list
  bool SetMDLType(unsigned long type);

  // Cartridge titles: files install requests for the firmware, programs and language packs
  // the package depends on that are missing or too old. Bit 0: a firmware or program is
  // missing; bit 1: a language pack is. 0 for titles made for the legacy device.
  unsigned long CheckCartDependencies() const;

 private:
  struct Record;
  CMetaInfFile* File() const;  // null without a file object
  CMetaInfFile* Touch();       // marks a change; the file object
  Record* mRecord;
};

}  // namespace OZM
