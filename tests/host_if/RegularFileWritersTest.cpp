// The player's writers of files another program could plant something at, against what the file
// system can put at the name: a regular file or none is written as before; a FIFO, a link to
// /dev/zero or a folder fails at once as the writer fails for a file it cannot create, and is
// left where it was.
#include <gtest/gtest.h>

#include <string>

#include "../common/WriterKinds.h"
#include "AloneInProcess.h"
#include "DeviceRootEnvironment.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "TestPlayer.h"

TEST(RegularFileWriters, OnlyARegularFileIsWrittenAndNothingElseBlocks) {
  PX_TEST_ALONE_IN_PROCESS();  // the trace file is the process's, made on first use (in each child)
  const pxtest::Writer writers[] = {
      {"trace file", "/tmp/fltrace.txt",
       [] {
         TestPlayer player;
         if (!player.Start()) return 2;
         Plovix::Tessel::Host::ClearCapturedDebug();
         player.mTables.debug.Debug(&player.mMovie, "one", 0);
         const std::string text = Plovix::Tessel::Host::CapturedDebugText();
         return text == "one" ? 0 : text == "oneSI_Debug CreateFile(/tmp/fltrace.txtCreate File ERROR\r\n" ? 1 : 2;
       },
       0, 1, [](bool) { return pxtest::RegularWith("/tmp/fltrace.txt", "one\n"); }},
  };
  for (const pxtest::Writer& w : writers) pxtest::ExpectOnlyARegularFileIsWritten(w);
}
