// Plug-in loading: the list file in the Flash folder's "plugins/" folder, one library per line,
// the records chained for the player. Libraries are never closed.
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <SparvoJSON/SystemData.h>
#include "Plovix/Tessel/DebugMPI.h"
#include "library/SIInterface.h"
#include "loaders/PluginLoader.h"
#include "pxos/FileSystem.h"

using Plovix::Tessel::CDebugMPI;

namespace {
const char kRule[] = "======================================================================\n";
const size_t kPathBuffer = 256;  // paths and lines fit in 255 characters
typedef PluginInfo* (*InitPluginFn)(MM_Object*, ExtensionInterface*);

// Why the loader must not open what stands at `path` (ENXIO for a FIFO, whose open would hold
// the player's start-up for ever, a device or a socket; EISDIR for a folder), looked at without
// opening it; 0 for a regular file, and for a name that cannot be looked at, which the loader
// then fails on as ever (a missing library).
int Refused(const char* path) {
  const int fd = pxos::OpenRegular(path);
  if (fd >= 0) {
    close(fd);
    return 0;
  }
  return errno == ENXIO || errno == EISDIR ? errno : 0;
}

// A line is used unless it holds a comment mark anywhere; its first line feed and first
// carriage return end it.
bool TakeLine(char* line) {
  if (std::strchr(line, '#') != nullptr || std::strchr(line, ';') != nullptr) return false;
  if (char* lf = std::strchr(line, '\n')) *lf = '\0';
  if (char* cr = std::strchr(line, '\r')) *cr = '\0';
  return line[0] != '\0';
}
}  // namespace

PluginInfo* LoadPlugin(const char* path, MM_Object* movie, ExtensionInterface* extension) {
  CDebugMPI debug(0x200);
  const int refused = Refused(path);
  void* handle = refused == 0 ? pxos::Dlopen(path, RTLD_NOW) : nullptr;
  debug.SetDebugLevel(Plovix::Tessel::kDbgLvlCritical);
  if (handle == nullptr) {
    const char* why = refused == 0 ? dlerror() : strerror(refused);
    debug.DebugOut(Plovix::Tessel::kDbgLvlCritical, "%s", kRule);
    debug.DebugOut(Plovix::Tessel::kDbgLvlCritical, "ERROR: Could not load plugin: %s: %s\n", path,
                   why != nullptr ? why : "");
    debug.DebugOut(Plovix::Tessel::kDbgLvlCritical, "%s", kRule);
    return nullptr;
  }
  debug.DebugOut(Plovix::Tessel::kDbgLvlVerbose, "plugin loaded: %s\n", path);
  InitPluginFn init = reinterpret_cast<InitPluginFn>(dlsym(handle, "InitPlugin"));
  if (init == nullptr) return nullptr;
  PluginInfo* record = init(movie, extension);
  if (record != nullptr) record->mLibraryHandle = handle;
  return record;
}

PluginInfo* SIInterface::SI_GetPluginInfo(MM_Object* movie, ExtensionInterface* extension) {
  CDebugMPI debug(0x200);
  debug.SetDebugLevel(Plovix::Tessel::kDbgLvlCritical);
  Glib::ustring folder = CSystemData::Instance()->GetFlashPath() + "plugins/";
  char listPath[kPathBuffer];
  int n = snprintf(listPath, sizeof(listPath), "%s/plugin.ini", folder.c_str());
  debug.DebugOut(Plovix::Tessel::kDbgLvlVerbose, "plugin.ini path: %s\n", listPath);
  // A FIFO at the name would hold the player's start-up in the open: only a regular file is read.
  FILE* list = (n >= 0 && static_cast<size_t>(n) < sizeof(listPath)) ? pxos::FopenRegular(listPath) : nullptr;
  if (list == nullptr) {
    debug.DebugOut(Plovix::Tessel::kDbgLvlCritical, "%s", kRule);
    debug.DebugOut(Plovix::Tessel::kDbgLvlCritical, "ERROR: Failed to open plugin manifest file: %s\n", listPath);
    debug.DebugOut(Plovix::Tessel::kDbgLvlCritical, "%s", kRule);
    return nullptr;
  }
  PluginInfo* first = nullptr;
  PluginInfo** link = &first;
  // A line longer than the buffer is read in pieces of 255 characters, each taken as a line of
  // its own: the list is the system's, and its lines name libraries that fit a path.
  char line[kPathBuffer];
  while (std::fgets(line, sizeof(line), list) != nullptr) {
    if (!TakeLine(line)) continue;
    char path[kPathBuffer];
    int len = snprintf(path, sizeof(path), "%s/%s.so", folder.c_str(), line);
    if (len < 0 || static_cast<size_t>(len) >= sizeof(path)) {
      // A cut path could name a different library: the line is skipped instead.
      debug.DebugOut(Plovix::Tessel::kDbgLvlCritical, "ERROR: Plugin path too long, skipped: %s/%s.so\n",
                     folder.c_str(), line);
      continue;
    }
    debug.DebugOut(Plovix::Tessel::kDbgLvlVerbose, "plugin: %s\n", path);
    PluginInfo* record = LoadPlugin(path, movie, extension);
    if (record == nullptr) continue;
    *link = record;
    record->mNext = nullptr;
    link = &record->mNext;
  }
  std::fclose(list);
  return first;
}
