// Camera test fixtures.
#include "CameraFixture.h"

#include <sstream>

#include "DeviceRootEnvironment.h"
#include "FactoryTestSupport.h"
#include "ImageIO.h"
#include "Plovix/Tessel/DisplayMPI.h"
#include "Plovix/Tessel/Host/CameraStillControl.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "globals/Globals.h"

using namespace Plovix::Tessel;

namespace cameratest {

// Builds the keys in a std::map, so a later assignment to the same key replaces the earlier one
// and WriteConfig writes them in sorted key order, not in the order listed here; the _LogFilePath
// value keeps its double quotes.
std::map<std::string, std::string> GoodConfig() {
  std::map<std::string, std::string> k = {{"_DebugLevel", "5"},
                                          {"_EngMode", "1"},
                                          {"_LogFilePath", "\"/mfgdata/camera\""},
                                          {"_ImageHoldTime_Sec", "0"},
                                          {"_ImageAlignmentMarkerColOffset", "10"},
                                          {"_ImageAlignmentMarkerRowOffset", "8"},
                                          {"_ORGB_ImageRowNum_0", "300"},
                                          {"_ImageType", "0"},
                                          {"_RGB_ImageRowNum_0", "300"},
                                          {"_RGB_BarHeight_Pixels", "150"},
                                          {"_RES_NumRegions", "1"},
                                          {"_RES_R0_ImageRowNum_0", "800"},
                                          {"_RES_R0_MinVEdgeSpacing_Pixels", "10"},
                                          {"_RES_R0_MaxVEdgeSpacing_Pixels", "100"},
                                          {"_RES_R0_sColNum_0", "100"},
                                          {"_RES_R0_eColNum_0", "1500"}};
  // Seven suffixes shared by the _ORGB, _RGB and _RES_R0 groups; rgb and res hold their values at
  // the same index, and the loop bound is a literal 7, so all three arrays must keep seven entries
  // in this order.
  const char* common[] = {
      "_MaxNumEdges",        "_ExpectedNumVEdges",   "_ExpectedNumHEdges",         "_VEdgePeakThreshold",
      "_HEdgePeakThreshold", "_EdgeWidthMax_Pixels", "_EdgePeakSearchRange_Pixels"};
  const char* rgb[] = {"12", "7", "4", "500", "500", "10", "5"};
  // The resolution region expects 10 vertical and 0 horizontal edges, which GoodChart's bars along
  // row 800 satisfy.
  const char* res[] = {"20", "10", "0", "500", "500", "10", "5"};
  for (int i = 0; i < 7; ++i) {
    k[std::string("_ORGB") + common[i]] = rgb[i];
    k[std::string("_RGB") + common[i]] = rgb[i];
    k[std::string("_RES_R0") + common[i]] = res[i];
  }
  // Blue, green and red squares of flat colour: each channel within 10 of its pure value.
  const char* targets[] = {"_BlueColor", "_GreenColor", "_RedColor"};
  const char* channels[] = {"_R", "_G", "_B"};
  for (int t = 0; t < 3; ++t)
    for (int c = 0; c < 3; ++c) {
      // A channel is lit only on its own target: t 0 with c 2, t 1 with c 1, t 2 with c 0; so
      // _BlueColor_B gets 245, 255, 255 while _BlueColor_R gets 0, 0, 10.
      const bool lit = (t == 0 && c == 2) || (t == 1 && c == 1) || (t == 2 && c == 0);
      const std::string key = std::string(targets[t]) + channels[c];
      k[key + "_Min"] = lit ? "245" : "0";
      k[key + "_Expected"] = lit ? "255" : "0";
      k[key + "_Max"] = lit ? "255" : "10";
    }
  return k;
}

// extraLines go in verbatim after the comment line and before the keys, so a caller can add lines
// the key map cannot hold; each key becomes key=value; on its own line.
void WriteConfig(const std::map<std::string, std::string>& keys, const std::string& extraLines) {
  std::ostringstream text;
  text << "# camera test settings\n" << extraLines;
  for (const auto& kv : keys) text << kv.first << "=" << kv.second << ";\n";
  // gPlatform 2 and 3 have their own file names and any other value, SetUp's 1 included, uses the
  // plain one, so a test that changes gPlatform must write the configuration again.
  const char* name = gPlatform == 2   ? "CameraAppConfigV.txt"
                     : gPlatform == 3 ? "CameraAppConfigZ.txt"
                                      : "CameraAppConfig.txt";
  pxtest::WriteFile(std::string("/PX/Base/Tollgate/") + name, text.str());
}

Chart GoodChart() {
  Chart c;
  c.rects = {
      "(0, 160, 1600, 180, (0, 0, 0))",       // a bar across: two horizontal edges above the squares
      "(100, 200, 200, 400, (0, 0, 0))",      // v0 = 99, v1 = 199
      "(200, 200, 400, 400, (0, 0, 255))",    // blue: v1 .. v2 = 399
      "(600, 200, 800, 400, (0, 255, 0))",    // green: v3 = 599 .. v4 = 799
      "(1000, 200, 1200, 400, (255, 0, 0))",  // red: v5 = 999 .. v6 = 1199
  };
  // Bar i spans columns 200 + 200i to 279 + 200i and rows 700 to 899; i = 0 covers 200..279 and i
  // = 4 covers 1000..1079.
  for (int i = 0; i < 5; ++i)  // five bars: ten edges along row 800
    c.rects.push_back("(" + std::to_string(200 + i * 200) + ", 700, " + std::to_string(280 + i * 200) +
                      ", 900, (0, 0, 0))");
  return c;
}

// The rectangle strings are pasted as Python tuple literals, so each must parse; rectangles fill
// in list order and later ones overdraw earlier; noisy ones then get an offset of -40 to +40 per
// channel, clamped to 0..255, from a generator seeded with 12345, so a chart gives the same bytes
// each run.
std::string ChartPython(const Chart& chart) {
  std::ostringstream py;
  py << "W, H = 1600, 1200\n"
     << "RECTS = [";
  for (const std::string& r : chart.rects) py << r << ", ";
  py << "]\nNOISY = [";
  for (const std::string& r : chart.noisy) py << r << ", ";
  py << "]\n"
        "def chart():\n"
        "    rows = [bytearray(b'\\xff' * (W * 3)) for _ in range(H)]\n"
        "    for (x0, y0, x1, y1, c) in RECTS:\n"
        "        for y in range(y0, y1):\n"
        "            rows[y][x0 * 3:x1 * 3] = bytes(c) * (x1 - x0)\n"
        "    seed = 12345\n"
        "    for (x0, y0, x1, y1, c) in NOISY:\n"
        "        for y in range(y0, y1):\n"
        "            for x in range(x0, x1):\n"
        "                for k in range(3):\n"
        "                    seed = (seed * 1103515245 + 12345) & 0x7fffffff\n"
        "                    rows[y][x * 3 + k] = max(0, min(255, c[k] + (seed >> 16) % 81 - 40))\n"
        "    return rows\n";
  return py.str();
}

// The parent folder is made first from everything before the last '/'; the PNG is 8-bit RGB
// (colour type 2), each row led by filter byte 0, in one IDAT chunk, written at the host path of
// the logical one.
void WritePng(const Chart& chart, const std::string& logical) {
  pxtest::MakeDirs(logical.substr(0, logical.rfind('/')));
  factorytest::Python(
      ChartPython(chart) +
      "import zlib, struct\n"
      "def chunk(t, d):\n"
      "    return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)\n"
      "raw = b''.join(b'\\x00' + bytes(r) for r in chart())\n"
      "png = b'\\x89PNG\\r\\n\\x1a\\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', W, H, 8, 2, 0, 0, 0))\n"
      "png += chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')\n"
      "open('" +
      pxtest::Host(logical) + "', 'wb').write(png)\n");
}

// The directories and gPlatform must be set before WriteConfig, because its file name is chosen
// from gPlatform.
void CameraFixture::SetUp() {
  factorytest::LayProgram(320, 240);
  gAppPath = const_cast<char*>("/PX/Base/Tollgate");
  gPlatform = 1;
  gPlatformFamily = 1;
  gScreenSize = 1;
  Host::ResetCameraStills();
  pxtest::MakeDirs("/tmp");
  pxtest::MakeDirs("/mfgdata/camera");
  WriteConfig(GoodConfig());
  reload_ = false;
  swapRGB_ = true;
}

// The test object goes before the overlay handle it was built on, and the handle is destroyed only
// when Make created one.
void CameraFixture::TearDown() {
  mTest.reset();
  if (mOverlay != nullptr) CDisplayMPI().DestroyHandle(mOverlay, 1);
}

// The configuration is read at once with argument false; ASSERT_EQ returns only from Make, so the
// calling test carries on after a failed read.
void CameraFixture::Make(bool readConfig) {
  CDisplayMPI display;
  mOverlay = display.CreateHandle(gHeight, gWidth, kPixelFormatARGB8888, nullptr);
  mTest.reset(new CCameraTest(mOverlay, nullptr));
  if (readConfig) { ASSERT_EQ(0, mTest->ReadConfigurationPrm(false)); }
}

// The picture memory must be allocated before the PNG is loaded into it.
void CameraFixture::LoadChart(const Chart& chart) {
  ASSERT_TRUE(mTest->AllocatePicture());
  WritePng(chart, "/host/camera/chart1.png");
  CImageIO io;
  ASSERT_TRUE(io.Load("/host/camera/chart1.png", mTest->picture()));
}

// Uses the chart noise's generator constants with unsigned 32-bit wrap, keeping bits 16 to 23 of
// each state as one byte; seed 0 gives state 12345 and byte 0.
void CameraFixture::LoadNoise(unsigned seed) {
  ASSERT_TRUE(mTest->AllocatePicture());
  unsigned char* pixels = mTest->picture().buffer;
  for (int i = 0; i < 1600 * 1200 * 3; ++i) {
    seed = seed * 1103515245u + 12345u;
    pixels[i] = static_cast<unsigned char>(seed >> 16);
  }
}

std::string CameraFixture::Log(const std::string& name) const { return pxtest::ReadFile("/mfgdata/camera/" + name); }

// A coordinate off the overlay records a non-fatal failure and returns a marker value instead of
// reading memory.
uint32_t CameraFixture::Overlay(int x, int y) const {
  CDisplayMPI display;
  if (x < 0 || y < 0 || x >= display.GetWidth(mOverlay) || y >= display.GetHeight(mOverlay)) {
    ADD_FAILURE() << "no pixel " << x << ", " << y << " on the overlay";
    return 0xDEADBEEF;
  }
  // Rows are pitch bytes apart and pixels 4 bytes wide; p[0] becomes the lowest byte of the result
  // and p[3] the highest.
  const unsigned char* p = display.GetBuffer(mOverlay) + y * display.GetPitch(mOverlay) + x * 4;
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace cameratest

namespace cameratest {
// Each pixel's first three bytes become 0 and the fourth 0xFF, so Overlay reads 0xFF000000
// everywhere.
void CameraFixture::BlackOverlay() {
  CDisplayMPI display;
  for (int y = 0; y < display.GetHeight(mOverlay); ++y)
    for (int x = 0; x < display.GetWidth(mOverlay); ++x) {
      unsigned char* p = display.GetBuffer(mOverlay) + y * display.GetPitch(mOverlay) + x * 4;
      p[0] = p[1] = p[2] = 0;
      p[3] = 0xFF;
    }
}
}  // namespace cameratest
