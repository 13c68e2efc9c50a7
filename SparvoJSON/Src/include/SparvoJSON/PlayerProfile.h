// OZM::CPlayerProfile: one player slot's profile. The shared file (profile.dsc) holds the
// name, id, grade, points and log-ins; the private file (profile_private.dsc) the player's
// own choices. Both are written through at every set. Made for one task and dropped.
#pragma once
#include <SparvoJSON/PlayerID.h>
#include <SparvoJSON/SparvoJSONExport.h>
#include <glibmm/ustring.h>

class CProfileDscFile;

// Keys of the private profile file.
SPARVOJSON_API extern const char* kPlayerProfileKey_Theme;
SPARVOJSON_API extern const char* kPlayerProfileKey_ProfilePicture;
SPARVOJSON_API extern const char* kPlayerProfileKey_Badges;
SPARVOJSON_API extern const char* kPlayerProfileKey_PetOnUI;
SPARVOJSON_API extern const char* kPlayerProfileKey_DialogOption;
SPARVOJSON_API extern const char* kPlayerProfileKey_Pet;
SPARVOJSON_API extern const char* kPlayerProfileKey_ClockOnUI;
SPARVOJSON_API extern const char* kPlayerProfileKey_SortingOption;

namespace OZM {

enum tDialogOption {
  kDialogOptionAllOff = 0,
  kDialogOptionAllOn = 1,
};

class SPARVOJSON_API CPlayerProfile {
 public:
  // The slot's two files, owned; a file object that could not be made is null.
  class SPARVOJSON_API CProfileContainer {
   public:
    // Opens the slot's two files, written through at every set; one that can't be made is asserted
    // and left null.
    explicit CProfileContainer(tPlayerID slot);
    ~CProfileContainer();  // writes what is unsaved, then frees both files
    // The private and the shared file, still the container's; null when not made.
    CProfileDscFile* GetLocal() const { return mLocal; }
    CProfileDscFile* GetShared() const { return mShared; }
    tPlayerID GetSlotID() const { return mSlot; }

   private:
    CProfileContainer(const CProfileContainer&) = delete;
    CProfileContainer& operator=(const CProfileContainer&) = delete;
    CProfileDscFile* mLocal;
    CProfileDscFile* mShared;
    tPlayerID mSlot;
  };

  // kPlayerID_CURRENT stands for the player selected in the settings.
  explicit CPlayerProfile(tPlayerID slot);
  // A copy opens its own pair of files for the same slot (as they are on disk).
  CPlayerProfile(const CPlayerProfile& other);
  CPlayerProfile& operator=(const CPlayerProfile& other);
  // Writes what is unsaved in both files.
  ~CPlayerProfile();

  // Whether both files could be made; Save writes both: true when both were written.
  bool IsValid() const;
  bool Save();

  // --- Shared profile (profile.dsc) ---
  // Without the files the getters answer "" or 0 and the setters change nothing (false); a setter
  // writes its file at once: true when stored and written.
  Glib::ustring GetName() const;
  void SetName(Glib::ustring const& name);
  unsigned long GetId() const;
  unsigned long GetNumLoginsSinceLastConnect() const;
  bool SetNumLoginsSinceLastConnect(unsigned long count);
  unsigned long GetGrade() const;  // mapped for the legacy and early pre-K devices
  void SetGrade(unsigned long grade);
  unsigned long GetPimz() const;                           // deprecated
  unsigned long GetNumPimzEarnedSinceLastConnect() const;  // deprecated
  bool SetPimz(unsigned long points);                      // deprecated

  // --- Private profile (profile_private.dsc) ---
  // Any key of the private file: the fallback when it is absent.
  unsigned long GetU32ByName_Local(Glib::ustring const& key, unsigned long fallback);
  bool SetU32ByName_Local(Glib::ustring const& key, unsigned long value);
  Glib::ustring GetStringByName_Local(Glib::ustring const& key, Glib::ustring const& fallback);
  bool SetStringByName_Local(Glib::ustring const& key, Glib::ustring const& value);
  Glib::ustring GetTheme();
  bool SetTheme(Glib::ustring const& theme);
  Glib::ustring GetProfilePicture();
  bool SetProfilePicture(Glib::ustring const& picture);
  tDialogOption GetDialogOption();
  bool SetDialogOption(tDialogOption option);
  bool GetPetOnUI();
  bool SetPetOnUI(unsigned char shown);
  unsigned long GetBadges();
  // Counts the badge and, while a log profile is selected, logs its low 16 bits.
  bool AddBadge(unsigned long badgeId);
  Glib::ustring GetAvatar() const;  // the default avatar unless the stored one exists
  bool SetAvatar(Glib::ustring const& path);
  Glib::ustring GetBGColorArt() const;  // "" unless the stored file exists
  bool SetBGColorArt(Glib::ustring const& path);
  Glib::ustring GetLastGame();
  bool SetLastGame(Glib::ustring const& title);
  unsigned long GetLastSBShown() const;
  bool SetLastSBShown(unsigned long value);  // deprecated

  // --- Whole profile ---
  // Both files start afresh with the next id, the name and no points; logs the new user.
  bool NewProfile(Glib::ustring const& name);
  // Empties the slot: its saved data, its usage log and its place in every access list.
  // False, with nothing touched, for an id that is not a slot 0 to 2.
  bool RemoveProfile();
  // Folder-walk callback of RemoveProfile: withdraws the slot (*(tPlayerID*)slot) from one
  // package's access list. Always 1, to go on.
  static unsigned char RemoveProfileAccess(Glib::ustring const& folder, void* slot);

 private:
  CProfileDscFile* Shared() const;  // null without the files
  CProfileDscFile* Local() const;   // null without the files
  void Deprecated(char const* signature) const;

  CProfileContainer* mContainer;
};

}  // namespace OZM
