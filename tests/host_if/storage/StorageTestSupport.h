// Shared-object storage tests: a test player whose current player and title are chosen by the
// device's settings and a title folder, a recorder of the result callback, and the store's
// files read independently of the layer.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "SIPlayerDataAccess.h"
#include "TestPlayer.h"

struct StorageResult {
  unsigned long id;
  unsigned long size;
  int code;
  bool operator==(const StorageResult& o) const { return id == o.id && size == o.size && code == o.code; }
};

class StorageFixture {
 public:
  // Player slot and package id of the running title.
  explicit StorageFixture(int playerSlot = 1, const std::string& package = "PKG-1");

  static void SelectTitle(int playerSlot, const std::string& package);
  // Logical path of the store of a player and package.
  static std::string RootOf(int playerSlot, const std::string& package);
  std::string Root() const { return mRoot; }
  // The running total as "storage.dat" holds it (little-endian), or -1 when the file is not 4 bytes.
  int64_t TotalOnDisk() const;

  short Set(const char* ns, const char* name, const std::string& data, unsigned long id);
  short Delete(const char* ns, const char* name, unsigned long id);
  // Ticks once and hands back what the callback received during that tick.
  std::vector<StorageResult> Tick();

  TestPlayer mPlayer;
  SI_DataAccessCallbacks mCallbacks;
  std::string mRoot;
  static std::vector<StorageResult> sResults;
};
