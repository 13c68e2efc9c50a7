// The shared-object store: one file per blob under <local data>/sharedobjects/<namespace>/<name>
// for the current player and title, and the running total of stored bytes in "storage.dat".
#pragma once
#include <cstdint>
#include <string>

#include <hostif/HostIfExport.h>
#include "util/DblLnkList.h"

// Where the store of the current player and title lives, and its running-total file.
extern "C" HOSTIF_API char PERSISTENCE_ROOT_DIRECTORY[1024];
extern "C" HOSTIF_API char PERSISTENCE_TOTAL_SIZE_FILE[1024];

class PersistentStorageNode : public DblLnkNode {
 public:
  PersistentStorageNode(const char* nameSpace, const char* name);
  ~PersistentStorageNode() override;
  char* GetLocation() const;  // new[]: namespace, or namespace + "/" + name

  char* mNameSpace;
  char* mName;  // null for a namespace alone
};

class PersistentStorage {
 public:
  // The two numbers of the client's storage-limits query (not kept).
  PersistentStorage(unsigned long first, unsigned long quota);

  // True when neither part can reach outside the store: no "." or ".." segment, a name, and
  // nothing that would land on the running-total file.
  static bool IsSafeLocation(const char* nameSpace, const char* name);

  // A node for the blob with its namespace folder made; null when the folder can't be made
  // or the path is too long.
  PersistentStorageNode* GetNode(const char* nameSpace, const char* name);
  // "<root>/<namespace>[/<name>]", false when it would not fit in 1023 bytes.
  bool PathOf(const char* nameSpace, const char* name, std::string* out) const;
  // Size of a blob: a missing one is 0; false on any other failure.
  bool BlobSize(const char* nameSpace, const char* name, unsigned long* size) const;
  // Sum of the regular files directly inside the namespace folder; 1, or 0 on failure.
  int GetNameSpaceDataSize(const char* nameSpace, unsigned long* out) const;
  // Deletes every file directly in the namespace (keeping the total) and its folder; 1 when it went.
  int RemoveNameSpace(const char* nameSpace);
  // Frees at least `bytes` by removing the namespaces used least recently; 1 done, 0 on a failure.
  HOSTIF_API int CleanUp(long bytes);

  // Deletes one blob file, lowering the running total by its size; false when it could not.
  bool DeleteBlob(const char* nameSpace, const char* name);
  // Writes a blob whole; false unless every byte was written. The total follows what was written.
  bool WriteBlob(const char* nameSpace, const char* name, const unsigned char* data, unsigned long size);

  int32_t Total();  // read from "storage.dat" on first use; missing or short counts as 0
  void ChangeTotal(long delta);
  void ForgetTotal() { mTotal = -1; }  // read again at the next use

  const char* mRoot;  // PERSISTENCE_ROOT_DIRECTORY
  int32_t mTotal = -1;
  bool mTotalUnread = false;  // "storage.dat" was there but could not be read: not rewritten while it is
};
