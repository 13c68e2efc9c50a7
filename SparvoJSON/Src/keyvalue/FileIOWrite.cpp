// Key=value file: atomic rewrite.
#include <string>

#include <SparvoJSON/FileIO.h>
#include <SparvoJSON/FileUtils.h>
#include <SparvoJSON/TesselInterface.h>
#include "keyvalue/FolderLock.h"
#include "keyvalue/KeyValueText.h"

bool CFileIO::WriteBuffer(char const* line, unsigned int length) {
  for (unsigned int i = 0; i < length; ++i) {
    if (CTesselInterface::PutC(line[i], mStream) == EOF) return false;
  }
  return true;
}

bool CFileIO::Write() {
  if (mUnsaved == 0) return true;
  if (mStream != nullptr) {
    CTesselInterface::FClose(mStream);
    mStream = nullptr;
  }
  // Another object or process may have written the file since this one read it: the file as
  // it is now takes this object's changes, and no other writer replaces it meanwhile.
  SparvoInternal::FolderLock lock(mPath);
  CFileIO merged;
  if (!MergeWithFile(merged)) return false;
  mStream = CTesselInterface::FOpenAtomic(mPath, "w");
  if (mStream == nullptr && mPath != nullptr) {
    std::string folders(mPath);
    CFileUtils::MkPath(&folders[0], true);
    mStream = CTesselInterface::FOpenAtomic(mPath, "w");
  }
  if (mStream == nullptr) {
    CTesselInterface::Trace("CFileIO::Write() - failed opening %s for writing.", mPath != nullptr ? mPath : "(null)");
    return false;
  }
  bool written = true;
  for (uint32_t i = 0; i < merged.mCount && written; ++i) {
    tFileIOEntry const& entry = merged.mEntries[i];
    std::string line = SparvoInternal::KeyValueLine(entry.key, entry.value, entry.quoted != 0, entry.list != 0);
    line += '\n';
    if (!WriteBuffer(line.data(), static_cast<unsigned int>(line.size()))) {
      CTesselInterface::Trace("CFileIO::WriteBuffer( %s ) - WRITE FAILURE.", line.c_str());
      written = false;
    }
  }
  // The atomic close keeps the old file when the stream failed, so nothing partial is left;
  // the changes then stay unsaved for the next Write.
  if (CTesselInterface::FCloseAtomic(mStream) != 0) written = false;
  mStream = nullptr;
  if (written) {
    mUnsaved = 0;
    DropChanges();
  }
  return written;
}
