// A factory screen for tests on the event thread: program folder, globals, a display layer,
// the configuration, the outside tools' fakes, the frozen clock, and keys at virtual times.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DeviceRootEnvironment.h"
#include "FactoryTestSupport.h"
#include "Plovix/Tessel/ButtonMPI.h"
#include "Plovix/Tessel/DisplayMPI.h"
#include "Plovix/Tessel/Host/ButtonsControl.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "Plovix/Tessel/Host/EventsControl.h"
#include "Plovix/Tessel/Host/FontControl.h"
#include "Plovix/Tessel/KernelMPI.h"
#include "config/SysConfig.h"
#include "globals/Globals.h"
#include "protocol/Debounce.h"
#include "pxos/host/CommandControl.h"
#include "pxos/host/FactoryTools.h"
#include "util/Util.h"

namespace factorytest {

class TestScreen : public ::testing::Test {
 protected:
  // A board of this screen class and family; `config` is "TollgateConfig.txt" without its
  // board revision line.
  void Board(int screenClass, int family, int platform = 0, const std::string& config = "") {
    const int width = screenClass == 1 ? 320 : screenClass == 2 ? 480 : 800;
    const int height = screenClass == 1 ? 240 : screenClass == 2 ? 272 : 480;
    LayProgram(width, height);
    pxos::factory::InstallFactoryTools();
    pxtest::RemoveAll("/var/mfgdata");  // the manufacturing-data tool's store starts empty
    gScreenSize = screenClass;
    gPlatformFamily = family;
    gPlatform = platform;
    kFontSize = screenClass >= 3 ? 24 : 14;
    kFontSize_Small = screenClass >= 3 ? 20 : 12;
    static char folder[] = "/PX/Base/Tollgate";
    gAppPath = folder;
    gUtil = &mUtil;
    pxtest::WriteFile("/PX/Base/Tollgate/rsrc/TollgateConfig.txt", "_BoardRevLevel=\"B3\";\n" + config);
    ASSERT_EQ(0, mConfig.ReadConfigFile());
    gSysConfig = &mConfig;
    mHandle = mDisplay.CreateHandle(static_cast<unsigned short>(height), static_cast<unsigned short>(width),
                                    Plovix::Tessel::kPixelFormatARGB8888, nullptr);
    ASSERT_NE(nullptr, mHandle);
    Plovix::Tessel::Host::FreezeClock(0);
    Plovix::Tessel::Host::ClearFontDraws();
    pxos::commands::ClearRecorded();
  }
  // The program started from a folder whose name holds shell punctuation (after Board): every
  // command line carries a path in it as one quoted word, which OddWord gives for a file there.
  static void InOddFolder() {
    static char folder[] = "/PX/Base/Toll Gate;touch /tmp/pwned;";
    gAppPath = folder;
    pxos::commands::InstallFake("'/PX/Base/Toll Gate;", [](const std::string&) { return 0; });
  }
  static std::string OddWord(const std::string& file) { return "'/PX/Base/Toll Gate;touch /tmp/pwned;" + file + "'"; }
  // Also called between the cases of a table, before the next Board.
  void TearDown() override {
    gUtil = nullptr;
    gSysConfig = nullptr;
    gAppPath = nullptr;
    Plovix::Tessel::Host::UnfreezeClock();
    if (mHandle != nullptr) mDisplay.DestroyHandle(mHandle, 1);
    mHandle = nullptr;
  }
  // Keys pressed one after the other and held, at `at` ms, then all released 5 ms later.
  void Chord(std::vector<unsigned long> keys, uint64_t at) {
    unsigned long held = 0;
    for (unsigned long k : keys) {
      held |= k;
      Plovix::Tessel::Host::InjectButton(held, k, Plovix::Tessel::Host::AtMSecs(at++));
    }
    Plovix::Tessel::Host::InjectButton(0, held, Plovix::Tessel::Host::AtMSecs(at + 5));
  }
  void Press(unsigned long key, uint64_t at) { Chord({key}, at); }
  unsigned long Now() { return mKernel.GetElapsedTimeAsMSecs(); }  // ms on the virtual clock
  uint32_t PixelAt(int x, int y) {
    const unsigned char* p = mDisplay.GetBuffer(mHandle) + y * mDisplay.GetPitch(mHandle) + x * 4;
    return static_cast<uint32_t>(p[0]) | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
  }
  bool Drew(const std::string& text) {
    for (const auto& d : Plovix::Tessel::Host::FontDraws())
      if (d.text == text) return true;
    return false;
  }
  // The line height of the program's font at kFontSize.
  int LineHeight() {
    Plovix::Tessel::CFontMPI font;
    font.LoadFont("Verdana.ttf", static_cast<unsigned char>(kFontSize));
    Plovix::Tessel::tFontMetrics metrics = {};
    font.GetFontMetrics(&metrics);
    return metrics.height > 0 ? metrics.height : 1;
  }
  // The rows (y / line height) at which `text` was drawn, in order.
  std::vector<int> RowsOf(const std::string& text, int lineHeight) {
    std::vector<int> rows;
    for (const auto& d : Plovix::Tessel::Host::FontDraws())
      if (d.text == text) rows.push_back(d.y / lineHeight);
    return rows;
  }
  int Count(const std::string& line) {
    const auto lines = pxos::commands::Recorded();
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
  }

  CUtil mUtil;
  CSysConfig mConfig;
  Plovix::Tessel::CDisplayMPI mDisplay;
  void* mHandle = nullptr;
  Cdebounce debounce_;
  Plovix::Tessel::CKernelMPI mKernel;
};

}  // namespace factorytest
