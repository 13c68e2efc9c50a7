// A blob's place in the store: its namespace and name.
#include "storage/PersistentStorage.h"

#include <cstring>

#include "util/StringHelpers.h"

PersistentStorageNode::PersistentStorageNode(const char* nameSpace, const char* name)
    : mNameSpace(CreateStr(nameSpace)), mName(CreateStr(name)) {}

PersistentStorageNode::~PersistentStorageNode() {
  delete[] mNameSpace;
  delete[] mName;
}

// Returns a new[] string the caller frees with delete[]; null when there is no namespace. "ns" and
// "x" take 2 + 1 + 2 = 5 bytes for "ns/x" and its terminator.
char* PersistentStorageNode::GetLocation() const {
  if (mNameSpace == nullptr) return nullptr;
  if (mName == nullptr) return CreateStr(mNameSpace);
  const size_t a = strlen(mNameSpace);
  const size_t b = strlen(mName);
  char* location = new char[a + b + 2];
  memcpy(location, mNameSpace, a);
  location[a] = '/';
  memcpy(location + a + 1, mName, b + 1);
  return location;
}
