// The SD-line pair test and the cartridge write-protect test over the GPIO netlist and the
// cartridge bench: pairs all good, shorts reported by pair, line 4 never read floating, SD boot
// driving nothing, the write-protect file and mount lines with ATAP unset and from the cartridge.
#include "TestScreen.h"

#include <unistd.h>

#include "Plovix/Tessel/Host/EventsControl.h"
#include "gpio/GPIOUtil.h"
#include "hwtests/board/GPIOTest.h"
#include "hwtests/board/NandWpTest.h"
#include "pxgpio/host/GpioSimControl.h"

using namespace Plovix::Tessel;
namespace sim = pxgpio::sim;

namespace {
// Line index -> pin word, and the pairs the board wires together.
const uint32_t kLine[8] = {0x813, 0x814, 0x822, 0x823, 0x824, 0x825, 0x821, 0x820};
const int kPairs[4][2] = {{1, 3}, {0, 4}, {6, 2}, {7, 5}};
const char kStart[] = "/PX/Base/Tollgate/SetupNANDCartridge.sh start";
const char kStop[] = "/PX/Base/Tollgate/SetupNANDCartridge.sh stop";

class TollgateGPIOTest : public factorytest::TestScreen {
 protected:
  void SetUp() override {
    Board(1, 1);
    sim::Reset();
    for (const auto& p : kPairs) sim::Connect(kLine[p[0]], kLine[p[1]]);
  }
  // Activates the test and checks it stays registered until Home, which ends it.
  void Run() {
    CGPIOTest test(mHandle, &debounce_);
    const int before = Host::RegisteredListeners();
    EXPECT_EQ(0, test.Activate());
    EXPECT_EQ(before + 1, Host::RegisteredListeners());
    Press(kTollgateHome, Now() + 5);
    mKernel.TaskSleep(20);
    Host::WaitEventsIdle();
    EXPECT_EQ(before, Host::RegisteredListeners());
    EXPECT_TRUE(debounce_.Test());
  }
  // The row a text was last drawn on and its colour; -1 when never drawn.
  int RowOf(const std::string& text, unsigned long* color = nullptr) {
    if (mHeight == 0) mHeight = LineHeight();
    int row = -1;
    for (const auto& d : Host::FontDraws())
      if (d.text == text) {
        row = d.y / mHeight;
        if (color != nullptr) *color = d.color;
      }
    return row;
  }
  int Reads(uint32_t pinWord) {
    int n = 0;
    for (const auto& r : sim::Requests()) n += r.request == kGpioGetLevel && r.pin == pinWord;
    return n;
  }
  int mHeight = 0;
};
}  // namespace

TEST_F(TollgateGPIOTest, GoodPairsAndCartridgePass) {
  Run();
  unsigned long color = 0;
  EXPECT_EQ(5, RowOf("SD Card I/F Test Passed!", &color));
  EXPECT_EQ(0xFF00FF00u, color);
  EXPECT_EQ(9, RowOf("NAND_nWP Signal Test: Test PASSED!", &color));
  EXPECT_EQ(0xFF00FF00u, color);
  EXPECT_EQ(3, RowOf("TEST PASSED"));
  EXPECT_EQ(13, RowOf("Press <Home> to return to PREVIOUS MENU"));
  // Mounted, made writable, written, read back and unmounted.
  EXPECT_EQ(1, Count(kStart));
  EXPECT_EQ(1, Count("mount | grep -c /PX/Cart"));
  EXPECT_EQ(1, Count("mount -o remount,rw /PX/Cart"));
  EXPECT_EQ(1, Count(kStop));
  EXPECT_FALSE(pxos::factory::CartridgeMounted());
  EXPECT_NE("", pxtest::ReadFile("/PX/Cart/NANDWpTestData.txt"));
  EXPECT_FALSE(pxtest::Exists("/mfgdata/ATAPWpTestData.txt"));
  EXPECT_EQ(0, CGPIOTest::FailureCount());
  // Every line left an input without its pull-up, port 0 pin 8 back to its function.
  for (uint32_t w : kLine) {
    EXPECT_EQ(0, sim::GetPin(w).outputEnable);
    EXPECT_EQ(0, sim::GetPin(w).pullUp);
  }
  EXPECT_EQ(1, sim::GetPin(0x808).function);
  EXPECT_EQ(1, sim::GetPin(0x808).outputEnable);
}

TEST_F(TollgateGPIOTest, ShortsAreReportedByPairAndLineFourIsNeverReadFloating) {
  const struct {
    int a, b;  // lines shorted together
    const char* text;
    std::vector<std::pair<int, int>> records;  // {pair, position}
  } cases[] = {
      // Each drive of a shorted pair finds the other pair's first floating line low.
      {1, 6, "failed on test of short 0, 2", {{2, 0}, {2, 0}, {0, 0}, {0, 0}}},
      {3, 5, "failed on test of short 0, 3", {{3, 0}, {3, 0}, {0, 0}, {0, 0}}},
      // Line 4 is never read floating: pair 1 is caught through line 0, wired to it.
      {4, 7, "failed on test of short 1, 3", {{3, 0}, {3, 0}, {1, 0}, {1, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    SetUp();
    sim::Connect(kLine[c.a], kLine[c.b]);
    Host::ClearFontDraws();
    CGPIOTest test(mHandle, &debounce_);
    test.Activate();
    unsigned long color = 0;
    EXPECT_EQ(5, RowOf(c.text, &color));
    EXPECT_EQ(0xFFFF0000u, color);
    EXPECT_EQ(3, RowOf("TEST FAILED"));
    ASSERT_EQ(static_cast<int>(c.records.size()), CGPIOTest::FailureCount());
    for (size_t i = 0; i < c.records.size(); ++i) {
      EXPECT_EQ(c.records[i].first, CGPIOTest::Failure(static_cast<int>(i)).pair);
      EXPECT_EQ(c.records[i].second, CGPIOTest::Failure(static_cast<int>(i)).position);
    }
    test.Deactivate();
    TearDown();
  }
}

TEST_F(TollgateGPIOTest, LineFourIsReadOnlyAsLineZerosPartner) {
  CGPIOTest test(mHandle, &debounce_);
  test.Activate();
  EXPECT_EQ(2, Reads(kLine[4]));  // levels 0 and 1 while line 0 drives
  EXPECT_EQ(8, Reads(kLine[0]));  // as partner twice, floating under the six other drives
  EXPECT_EQ(8, Reads(kLine[1]));
  test.Deactivate();
}

TEST_F(TollgateGPIOTest, BootedFromSdDrivesNothing) {
  pxtest::WriteFile("/proc/cmdline", "console=ttyS0 root=/dev/mmcblk0p2 rw\n");
  Run();
  unsigned long color = 0;
  EXPECT_EQ(6, RowOf("GPIO Test can not run when SD is present!", &color));
  EXPECT_EQ(0xFFFF0000u, color);
  EXPECT_EQ(3, RowOf("TEST FAILED"));
  EXPECT_EQ(0, sim::Opens());
  EXPECT_TRUE(sim::Requests().empty());
  EXPECT_EQ(0, Count(kStart));
}

TEST_F(TollgateGPIOTest, FailedWriteProtectStillPassesOverall) {
  pxos::factory::SetTool("SetupNANDCartridge.sh", 1);
  Run();
  unsigned long color = 0;
  EXPECT_EQ(9, RowOf("NAND_nWP Signal Test: Test FAILED!", &color));
  EXPECT_EQ(0xFFFF0000u, color);
  EXPECT_EQ(3, RowOf("TEST PASSED"));
  EXPECT_NE(std::string::npos, Host::CapturedDebugText().find("Can not mount the cartridge!"));
  EXPECT_EQ(0, Count("mount | grep -c /PX/Cart"));
  EXPECT_EQ(1, Count(kStop));
}

TEST_F(TollgateGPIOTest, UnopenableDeviceFailsTheLines) {
  sim::FailOpen(ENOENT, -1);
  CGPIOTest test(mHandle, &debounce_);
  test.Activate();
  EXPECT_EQ(5, RowOf("error: failed to open /dev/gpio"));
  EXPECT_EQ(3, RowOf("TEST FAILED"));
  EXPECT_EQ(-EBADF, test.GetBitValue(0, 19));  // nothing open: the device is never asked
  EXPECT_TRUE(sim::Requests().empty());
  EXPECT_EQ(1, test.TestBattTerm());
  test.Deactivate();
}

// The region query runs once, at the first use, and never before.
TEST_F(TollgateGPIOTest, AtapWritesTheManufacturingFileAndMountsNothing) {
  const char kQuery[] = "grep px1000-nor /proc/iomem | cut -d '-' -f 1 | grep -c 84000000";
  EXPECT_EQ(0, Count(kQuery));
  pxtest::WriteFile("/proc/iomem", "00000000-03ffffff : System RAM\n84000000-841fffff : px1000-nor\n");
  pxtest::MakeDirs("/mfgdata");
  EXPECT_TRUE(ATAP());
  pxtest::WriteFile("/proc/iomem", "");
  EXPECT_TRUE(ATAP());
  EXPECT_EQ(1, Count(kQuery));
  CNandWpTest wp(mHandle);
  EXPECT_EQ(0, wp.TestWpSignal());
  EXPECT_NE("", pxtest::ReadFile("/mfgdata/ATAPWpTestData.txt"));
  EXPECT_FALSE(pxtest::Exists("/PX/Cart/NANDWpTestData.txt"));
  EXPECT_EQ(0, Count(kStart) + Count(kStop) + Count("mount | grep -c /PX/Cart"));
  EXPECT_EQ(1, Count(kQuery));
}

TEST_F(TollgateGPIOTest, FromTheCartridgeNeitherMountsNorUnmounts) {
  const std::string link = pxtest::Host("/proc/self/exe");
  unlink(link.c_str());
  ASSERT_EQ(0, symlink("/PX/Cart/Tollgate/Tollgate", link.c_str()));
  pxtest::MakeDirs("/PX/Cart/Tollgate");
  pxos::factory::SetCartridgeMounted(true);
  CNandWpTest wp(mHandle);
  EXPECT_EQ(0, wp.TestWpSignal());
  EXPECT_EQ(1, Count("mount | grep -c /PX/Cart"));
  EXPECT_EQ(1, Count("mount -o remount,rw /PX/Cart"));
  EXPECT_EQ(0, Count("/PX/Cart/Tollgate/SetupNANDCartridge.sh start") + Count(kStart) + Count(kStop));
  EXPECT_NE("", pxtest::ReadFile("/PX/Cart/NANDWpTestData.txt"));
  // Not mounted: the cartridge is not found, and still nothing is unmounted.
  pxos::factory::SetCartridgeMounted(false);
  EXPECT_EQ(1, wp.TestWpSignal());
  EXPECT_NE(std::string::npos, Host::CapturedDebugText().find("Can not find a cartridge!"));
  EXPECT_EQ(0, Count(kStop));
}
