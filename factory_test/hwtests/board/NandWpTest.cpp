// The cartridge write-protect test: a time stamp written to the cartridge and read back.
#include "hwtests/board/NandWpTest.h"

#include <stdio.h>
#include <string.h>

#include "ShellWord.h"
#include "globals/Globals.h"
#include "pxos/CommandRunner.h"
#include "pxos/FileSystem.h"
#include "util/Util.h"

using namespace Plovix::Tessel;

namespace {
const char kCartTempFile[] = "/PX/Cart/NANDWpTestData.txt";
const char kATAPTempFile[] = "/mfgdata/ATAPWpTestData.txt";
const char kFileName_CartMount[] = "SetupNANDCartridge.sh";
const char kCartAppPath[] = "/PX/Cart/Tollgate/";

// ATAP boards use the manufacturing folder; all others use the cartridge.
const char* TestFile() { return ATAP() ? kATAPTempFile : kCartTempFile; }
}  // namespace

bool ATAP() {
  // Asked at first use, not before main: the answer comes from the shell.
  static const bool atap = pxos::System("grep px1000-nor /proc/iomem | cut -d '-' -f 1 | grep -c 84000000") == 0;
  return atap;
}

CNandWpTest::CNandWpTest(void*) : mDebug(0x400) { mDebug.SetDebugLevel(kDbgLvlVerbose); }

int CNandWpTest::TestWpSignal() {
  const Glib::ustring app = CUtil::GetAppPath();
  mDebug.DebugOut(kDbgLvlVerbose, "App path: %s \n", app.c_str());
  // An exact string match with the cartridge app folder decides whether the program runs from the
  // cartridge.
  const bool fromCart = app == kCartAppPath;
  if (fromCart) mDebug.DebugOut(kDbgLvlVerbose, "Running from the Cartridge.  Will not unmount when done");
  const std::string script = SparvoShell::ShellWord(app + kFileName_CartMount);
  const Glib::ustring start = script + " start";
  const Glib::ustring stop = script + " stop";
  mDebug.DebugOut(kDbgLvlVerbose, "%s()\n", "TestWpSignal");
  // Only a mount started here is undone: not on ATAP boards and not when running from the
  // cartridge.
  const bool mounts = !ATAP() && !fromCart;

  Glib::ustring reason;
  Glib::ustring timeText, readText;
  CUtil local;
  // Uses the global helper when there is one, otherwise a local one for this call.
  CUtil& util = gUtil != nullptr ? *gUtil : local;
  if (!ATAP()) {
    // Stops at the first failing step, whose text stays in reason. The steps are: mount (skipped
    // from the cartridge), find /PX/Cart in the mount list, then remount it read-write.
    if (!fromCart && pxos::System(start.c_str()) != 0)
      reason = "Can not mount the cartridge!";
    else if (pxos::System("mount | grep -c /PX/Cart") != 0)
      reason = "Can not find a cartridge!";
    else if (pxos::System("mount -o remount,rw /PX/Cart") != 0)
      reason = "Can not mount cartridge rw!";
  }
  if (reason.empty() && util.GetAscTime(timeText) != 0) reason = "Error! Unable to obtain time!";
  if (reason.empty()) {
    mDebug.DebugOut(kDbgLvlVerbose, "Time: %s\n", timeText.c_str());
    if (WriteCartFile(timeText, reason) == 0) {
      pxos::System("sync");
      // readText starts empty and ReadCartFile appends only the first line, at most 79 characters.
      // A match therefore needs the time text to fit one such line.
      if (ReadCartFile(readText, reason) == 0 && readText != timeText) reason = "Problem writing to cartridge!";
    }
  }
  if (reason.empty()) {
    if (mounts) pxos::System(stop.c_str());
    return 0;
  }
  mDebug.DebugOut(kDbgLvlVerbose, "%s \n", reason.c_str());
  // The stop step runs on this failure path as well as on success.
  if (mounts) pxos::System(stop.c_str());
  return 1;
}

int CNandWpTest::WriteCartFile(const Glib::ustring& text, Glib::ustring& reason) {
  // Cleared first, because TestWpSignal reads an empty reason as success.
  reason.clear();
  FILE* f = pxos::FopenWritable(TestFile(), "w");
  if (f == nullptr) {
    reason = "Unable to create file on cartridge";
    return 1;
  }
  if (fputs(text.c_str(), f) < 0) {
    reason = "Unable to write to cartridge";
    fclose(f);
    return 1;
  }
  if (fclose(f) != 0) {
    reason = "Unable to close file on cartridge";
    return 1;
  }
  return 0;
}

int CNandWpTest::ReadCartFile(Glib::ustring& text, Glib::ustring& reason) {
  reason.clear();
  FILE* f = pxos::Fopen(TestFile(), "r");
  if (f == nullptr) {
    reason = "Unable to open file on cartridge";
    return 1;
  }
  char line[80];
  if (fgets(line, sizeof(line), f) == nullptr) {
    reason = "File is empty";
    fclose(f);
    return 1;
  }
  // Appended rather than assigned, so the caller passes an empty string.
  text += line;
  if (fclose(f) != 0) {
    reason = "Unable to close file on cartridge";
    return 1;
  }
  return 0;
}
