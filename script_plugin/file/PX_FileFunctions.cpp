// PX.File's class functions: questions about a path, removal, folder listing, free space and
// the atomic copy. Paths are device paths; every call into the OS maps them.
#include <dirent.h>
#include <sys/stat.h>
#include <cstring>
#include <vector>

#include <SparvoJSON/BaseUtils.h>
#include "file/PX_File.h"
#include "pxos/FileSystem.h"
#include "values/ScriptText.h"

namespace {
void SetArgumentRejected(FnInfo* fn) {
  fn->mExtension->SetSpecial(fn->mExtension, fn->mResult, kExtSpecialBadArgument);
}
void SetBoolResult(FnInfo* fn, bool truth) { fn->mExtension->SetBool(fn->mExtension, fn->mResult, truth ? 1 : 0); }

// stat of the first argument; false without one.
bool StatArgument(FnInfo* fn, struct stat* st) {
  if (fn->mArgCount < 1) return false;
  ScriptText path(fn->mExtension, fn->mArgs[0]);
  return path.get() != nullptr && pxos::Stat(path.get(), st) == 0;
}
}  // namespace

void PX_File::isfile(FnInfo* fn) {
  struct stat st;
  SetBoolResult(fn, StatArgument(fn, &st) && S_ISREG(st.st_mode));
}

void PX_File::isdir(FnInfo* fn) {
  struct stat st;
  SetBoolResult(fn, StatArgument(fn, &st) && S_ISDIR(st.st_mode));
}

void PX_File::exists(FnInfo* fn) {
  if (fn->mArgCount < 1) return SetArgumentRejected(fn);
  struct stat st;
  SetBoolResult(fn, StatArgument(fn, &st));
}

void PX_File::rm(FnInfo* fn) {
  if (fn->mArgCount < 1) return SetArgumentRejected(fn);
  ScriptText path(fn->mExtension, fn->mArgs[0]);
  SetBoolResult(fn, path.get() != nullptr && pxos::Unlink(path.get()) == 0);
}

// The entries but "." and ".." in the folder's own order, as an array of strings. A path that
// is missing or is no folder that can be read gives the bad-argument value.
void PX_File::listdir(FnInfo* fn) {
  if (fn->mArgCount < 1) return SetArgumentRejected(fn);
  ExtensionInterface* ext = fn->mExtension;
  ScriptText path(ext, fn->mArgs[0]);
  struct stat st;
  DIR* dir = nullptr;
  if (path.get() != nullptr && pxos::Stat(path.get(), &st) == 0) dir = pxos::Opendir(path.get());
  if (dir == nullptr) return SetArgumentRejected(fn);
  std::vector<void*> names;
  while (struct dirent* entry = readdir(dir)) {
    if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0) continue;
    void* name = nullptr;
    ext->NewValue(ext, &name, 0);
    if (name == nullptr) continue;
    ext->SetString(ext, name, entry->d_name);
    names.push_back(name);
  }
  closedir(dir);
  CallRecord call = {"Array", names.empty() ? nullptr : names.data(), static_cast<int32_t>(names.size()), 0};
  void* array = nullptr;
  ext->ConstructObject(ext, &call, &array);
  if (array != nullptr)
    ext->SetObject(ext, fn->mResult, array);
  else
    SetArgumentRejected(fn);
  for (void* name : names) ext->ReleaseValue(ext, name);
  if (array != nullptr) ext->ReleaseObject(ext, array);
}

void PX_File::getbulkfreebytes(FnInfo* fn) {
  const double bytes = static_cast<double>(BaseUtils::Instance()->GetBulkFreeBytes());
  fn->mExtension->SetDouble(fn->mExtension, fn->mResult, bytes);
}

void PX_File::copyatomic(FnInfo* fn) {
  if (fn->mArgCount < 2) return SetArgumentRejected(fn);
  ScriptText source(fn->mExtension, fn->mArgs[0]);
  ScriptText destination(fn->mExtension, fn->mArgs[1]);
  SetBoolResult(fn, source.get() != nullptr && destination.get() != nullptr &&
                        BaseUtils::Instance()->CopyAtomicFile(source.get(), destination.get()));
}
