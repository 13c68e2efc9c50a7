// A player slot's profile description (profile.dsc, and the private profile file).
#pragma once
#include <SparvoJSON/DirConfig.h>
#include <SparvoJSON/FileIO.h>
#include <SparvoJSON/SparvoJSONExport.h>

class CPkgPathBase;

class SPARVOJSON_API CProfileDscFile : public CFileIO {
 public:
  // Bound to no file. The destructor writes nothing.
  CProfileDscFile();
  // The slot's profile.dsc on a volume (the default configuration when the resolver is null).
  CProfileDscFile(tDeviceVolumeId volume, unsigned char slot, CPkgPathBase* resolver);
  explicit CProfileDscFile(char* path);
  ~CProfileDscFile();

  bool IsValid() const;  // a non-empty Name
  // The name, borrowed, or null; numbers 0xFFFFFFFF when absent or malformed.
  char const* GetName() const;
  unsigned int GetId() const;
  unsigned int GetPoints() const;
  unsigned int GetTotalPoints() const;
  unsigned int GetNumLogins() const;
  unsigned int GetAge() const;
  unsigned int GetGrade() const;

  // Setters as CFileIO's: false, nothing changed, for what the file can't hold.
  bool SetName(char const* name);
  bool SetId(unsigned int id);
  bool SetPoints(unsigned int points);
  bool SetTotalPoints(unsigned int points);
  bool SetNumLogins(unsigned int logins);
  bool SetAge(unsigned int age);
  bool SetGrade(unsigned int grade);

  // Sets TotalPoints to 0.
  bool ResetTotalPoints();
  // Points to 0, first added to the total when addToTotal; false when Points is absent.
  bool ResetPoints(bool addToTotal);
  bool ResetNumLogins();
  // Starts a fresh profile holding only ID, Name and Points; an id of 0 takes the next id.
  bool NewProfile(char const* name, unsigned int id, unsigned int points);
};
