// Create-your-own activities: the package of one curriculum type that a player may use, its
// manifest of items and the player's progress through them.
#pragma once
#include <SparvoJSON/PlayerID.h>
#include <SparvoJSON/SparvoJSONExport.h>
#include <glibmm/ustring.h>
#include <cstdint>
#include <map>

namespace OZM {

class CJSonFile;
class CCyoItem;

enum tCyoCurricType : uint32_t {
  kCyoCurricSpelling = 0,
  kCyoCurricLanguageArts = 1,
  kCyoCurricMathFacts = 2,
  kCyoCurricMathPlus = 3,
  kCyoCurricByName = 4,  // the type is given by name
};

enum tCyoStatus : uint32_t {
  kCyoStatusNotCompleted = 0,
  kCyoStatusCompleted = 1,
  kCyoStatusInvalid = 2,  // also the answer when there is no progress data
};

// The curriculum names of the types 0 to 3, as packages carry them in "CurriculumType".
SPARVOJSON_API extern const Glib::ustring CyoType[4];

class SPARVOJSON_API CCyo {
 public:
  class SPARVOJSON_API CCyoFileContainer {
   public:
    // Neither document yet.
    CCyoFileContainer();
    // Drops the manifest unsaved; saves the progress, ignoring the result.
    ~CCyoFileContainer();
    CCyoFileContainer(CCyoFileContainer const&) = delete;
    CCyoFileContainer& operator=(CCyoFileContainer const&) = delete;

    // Saves the progress with the statuses this object set applied to progress.json as it
    // stands now, so that another object on the same activity keeps its own. 0 on success.
    uint32_t SaveProgress();

    CJSonFile* mManifest;  // owned; read only
    CJSonFile* mProgress;  // owned
    // The statuses this object set, by item; the rest of the file is another writer's.
    std::map<unsigned long, tCyoStatus> mOwnStatuses;
    Glib::ustring mProgressPath;  // the file mProgress is bound to
  };

  explicit CCyo(tCyoCurricType type);  // for the current player
  explicit CCyo(Glib::ustring name);   // for the current player
  // The activity of that curriculum name for the player; IsLoaded is false when none was found.
  CCyo(tPlayerID player, Glib::ustring name);
  CCyo(tPlayerID player, tCyoCurricType type);  // deprecated
  // Saves the progress, ignoring the result.
  ~CCyo();
  // The documents are owned: an activity is not copied.
  CCyo(CCyo const&) = delete;
  CCyo& operator=(CCyo const&) = delete;

  // Whether an activity's manifest was found.
  bool IsLoaded() const;
  // The manifest's "ID", "" without one.
  Glib::ustring GetID() const;
  Glib::ustring GetPath() const;  // the package folder, ending in "/"
  // The manifest's items and its "CompletionParam"; 0 without a manifest.
  unsigned long size() const;
  unsigned long GetCompletionParameters() const;
  // Reading an item without progress adds an empty entry, written when the object goes.
  tCyoStatus GetStatus(unsigned long index);
  bool SetStatus(unsigned long index, tCyoStatus status);  // true when saved
  Glib::ustring GetValue(unsigned long index) const;
  Glib::ustring GetAudio(unsigned long index) const;
  CCyoItem* GetItem(unsigned long index);  // deprecated; the caller deletes the item

 private:
  friend unsigned char EnumCyoFolder(Glib::ustring const& folder, void* search);

  void Find(Glib::ustring const& name);
  void Take(Glib::ustring const& folder, Glib::ustring const& manifest, Glib::ustring const& packageId);
  CJSonFile* Manifest() const;  // null in legacy mode or without an activity
  CJSonFile* Progress() const;

  tPlayerID mPlayer;
  tCyoCurricType mCurricType;
  CCyoFileContainer* mFiles;
  Glib::ustring mPath;
};

// What the create-your-own folder scan looks for.
struct tCyoSearch {
  CCyo* cyo;
  Glib::ustring name;  // empty for a type given by number
};

// Folder-scan callback: takes the first package that matches the search; 1 goes on, 0 stops.
SPARVOJSON_API unsigned char EnumCyoFolder(Glib::ustring const& folder, void* search);

}  // namespace OZM
