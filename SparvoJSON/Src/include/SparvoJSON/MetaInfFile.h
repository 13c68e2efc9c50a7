// A package's meta.inf: the key=value file with typed accessors for its keys.
#pragma once
#include <SparvoJSON/DirConfig.h>
#include <SparvoJSON/FileIO.h>
#include <SparvoJSON/PackageType.h>
#include <SparvoJSON/SparvoJSONExport.h>

class CPkgPathBase;

class SPARVOJSON_API CMetaInfFile : public CFileIO {
 public:
  // Bound to no file. The destructor writes nothing.
  CMetaInfFile();
  explicit CMetaInfFile(char const* folder);  // opens folder/meta.inf
  CMetaInfFile(CMetaInfFile const& other);    // re-reads the file; immediate writing off
  ~CMetaInfFile();

  // Opens the meta.inf of a title's folder among the applications of a volume
  // (the default configuration when the resolver is null).
  bool OpenForApp(tDeviceVolumeId volume, char const* folder, CPkgPathBase* resolver);

  // Texts borrowed from the table, null when absent; numbers 0xFFFFFFFF when absent or malformed.
  char const* GetMetaVersion() const;
  char const* GetDeviceType() const;
  char const* GetPackageId() const;  // DeviceAltPkgID, else PackageID
  unsigned int GetProductId() const;
  char const* GetPackageVersion() const;
  char const* GetPackageName() const;
  char const* GetShortName() const;
  char const* GetBinFile() const;
  char const* GetPartNumber() const;
  // From Type; the empty package type when absent.
  tPackageType GetPackageType() const;
  char const* GetPublisher() const;
  char const* GetDeveloper() const;
  char const* GetIcon() const;
  bool IsHidden() const;  // an absent Hidden hides the package
  // Lists: the count, with new arrays (and texts) freed with CTesselInterface::Free; 0 and the
  // pointer untouched when absent.
  unsigned int GetDependencies(char**& items) const;
  unsigned int GetProfileAccess(unsigned int*& items) const;
  bool ProfileHasAccess(unsigned char slot) const;  // an absent or empty list grants every slot
  unsigned int GetPersistentData(char**& items) const;
  // Numbers: 0xFFFFFFFF when absent or malformed.
  unsigned int GetSize() const;
  unsigned int GetDeviceAccess() const;
  char const* GetPathToUploadContent() const;
  char const* GetPathToUploadContentList() const;
  unsigned int GetOptionalUpload() const;  // 0 when absent or malformed
  // True with a real package type, a package ID and a Version; DumpDebug traces every entry.
  bool IsValid() const;
  void DumpDebug() const;

  // Setters as CFileIO's: false, nothing changed, for what the file can't hold.
  bool SetMetaVersion(char const* text);
  bool SetDeviceType(char const* text);
  bool SetPackageId(char const* text);
  bool SetProductId(unsigned int n);
  bool SetPackageVersion(char const* text);
  bool SetPackageName(char const* text);
  bool SetShortName(char const* text);
  bool SetBinFile(char const* text);
  bool SetPartNumber(char const* text);
  bool SetPackageType(tPackageType const& type);  // refuses "*" and the empty type
  bool SetPublisher(char const* text);
  bool SetDeveloper(char const* text);
  bool SetIcon(char const* text);
  bool SetHidden(bool hidden);
  bool SetDependencies(char const** items, unsigned int count);
  bool SetProfileAccess(unsigned int const* items, unsigned int count);  // 0 items: every slot again
  bool SetPersistentData(char const** items, unsigned int count);
  bool SetSize(unsigned int n);
  bool SetDeviceAccess(unsigned int n);
  bool SetPathToUploadContent(char const* text);
  bool SetPathToUploadContentList(char const* text);
  bool SetOptionalUpload(unsigned int n);
};
