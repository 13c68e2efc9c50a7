// Content catalogues: which installed packages of one kind a player may use.
#pragma once
#include <SparvoJSON/PlayerID.h>
#include <SparvoJSON/SparvoJSONExport.h>
#include <glibmm/ustring.h>
#include <vector>

namespace OZM {

// Every program folder, installed and on the cartridge.
class SPARVOJSON_API CApps {
 public:
  // Nothing found yet.
  CApps();
  // Appends this scan to what earlier calls found and returns the whole list.
  std::vector<Glib::ustring> get();
  // Appends a folder to the list get returns.
  void AddPath(Glib::ustring const& path);

 private:
  Glib::ustring mUnused1;
  Glib::ustring mUnused2;
  std::vector<Glib::ustring> mPaths;
};

// The avatar packages a player may use.
class SPARVOJSON_API CAvatars {
 public:
  // Nothing found yet.
  CAvatars();
  // Appends this scan to what earlier calls found and returns the whole list.
  std::vector<Glib::ustring> get(tPlayerID player);
  // Appends a folder to the list get returns.
  void AddPath(Glib::ustring const& path);

 private:
  Glib::ustring mFolder;
  std::vector<Glib::ustring> mPaths;
  tPlayerID mPlayer;
};

// The micro-downloads of the running title that a player may use.
class SPARVOJSON_API CMicroDownloads {
 public:
  CMicroDownloads();  // for the running title
  // For the title of that game id.
  explicit CMicroDownloads(Glib::ustring gameId);
  std::vector<Glib::ustring> get(tPlayerID player);  // a fresh list every time
  // Appends a folder to the list being built.
  void AddPath(Glib::ustring const& path);

 private:
  void ScanFolder();
  void ReadLegacyList();

  Glib::ustring mFolder;
  std::vector<Glib::ustring> mPaths;
  tPlayerID mPlayer;
  Glib::ustring mPrefix;  // the game id and "_"
};

// The consumables of the running title for the current player.
class SPARVOJSON_API CConsumable {
 public:
  // Each as its folder followed by "/"; one with a pending consumption request is left out.
  static std::vector<Glib::ustring> Get();
  // Withdraws every player's access to the consumable in `folder` and files its
  // consumption request.
  static void Receive(Glib::ustring folder);
};

}  // namespace OZM
