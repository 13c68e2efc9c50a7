// The whole program on the virtual clock: the microphone test from the main menu records,
// plays back and gives the menu back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DeviceRootEnvironment.h"
#include "FactoryTestSupport.h"
#include "Plovix/Tessel/ButtonMPI.h"
#include "Plovix/Tessel/Host/ButtonsControl.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "Plovix/Tessel/Host/EventsControl.h"
#include "Plovix/Tessel/Host/FontControl.h"
#include "ProgramKeys.h"
#include "pxos/host/CommandControl.h"
#include "pxos/host/DeviceCommands.h"
#include "pxos/host/FactoryTools.h"

using namespace Plovix::Tessel;
using factorytest::Chord;
using factorytest::Drawn;

TEST(TollgateProgramMic, RecordsAndPlaysBackFromTheMainMenu) {
  factorytest::LayWholeProgram("_Mic_Recording_Time=2;\n");
  pxos::factory::InstallFactoryTools();
  Host::FreezeClock(0);
  Chord({kButtonB, kButtonDown}, 10);  // the microphone test
  Chord({kButtonUp}, 2000);            // two seconds of recording
  Chord({kButtonDown}, 5000);
  Chord({kButtonHome}, 6000);
  Chord({kButtonVolumeUp, kButtonVolumeDown}, 7000);
  EXPECT_EQ(0, factorytest::RunProgram());
  Host::UnfreezeClock();
  EXPECT_TRUE(pxos::device::PoweredOff());
  const auto lines = pxos::commands::Recorded();
  std::vector<std::string> tools;
  for (const auto& l : lines)
    if (l.rfind("arecord", 0) == 0 || l.rfind("aplay", 0) == 0) tools.push_back(l);
  EXPECT_EQ((std::vector<std::string>{"arecord -r 16000 -f S16_LE -d 2 /PX/Base/Tollgate/micRecord.wav",
                                      "aplay /PX/Base/Tollgate/micRecord.wav"}),
            tools);
  EXPECT_EQ(1, Drawn("Recording Finished."));
  EXPECT_EQ(2, Drawn("<Up>......................................Button Test"));  // the main menu, after
  EXPECT_EQ(0, pxos::commands::UnknownCount());
}
