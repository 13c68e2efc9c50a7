// One queued shared-object request of the player, served at the next tick.
#pragma once
#include "util/DblLnkList.h"

class PersistentStorage;

class PersistentStorageRequest : public DblLnkNode {
 public:
  enum Kind : unsigned short { kGetSize = 0, kGetData = 1, kSetData = 2 };

  // Copies the namespace, the name and the data (null data: a deletion). Check Valid().
  PersistentStorageRequest(Kind kind, unsigned long id, const char* nameSpace, const char* name,
                           const unsigned char* writeData, unsigned char* readBuffer, unsigned long size);
  ~PersistentStorageRequest() override;
  bool Valid() const { return mNameSpace != nullptr && mName != nullptr && (mWriteData != nullptr || !mHadData); }

  PersistentStorage* mStore = nullptr;
  unsigned short mKind;
  unsigned long mId;
  char* mNameSpace;
  char* mName;
  unsigned char* mWriteData;   // owned; null for a deletion
  unsigned char* mReadBuffer;  // the player's
  unsigned long mSize;         // of the write data or of the read buffer
  int mQuotaCheck = 1;

 private:
  bool mHadData;
};
