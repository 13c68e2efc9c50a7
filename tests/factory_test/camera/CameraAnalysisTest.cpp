// The analysis run on charts drawn by python3: the verdict, the log (read with python's csv
// module), averages against python's, every Sobel value against python's, the highlights.
#include <gtest/gtest.h>

#include "CameraFixture.h"
#include "DeviceRootEnvironment.h"
#include "FactoryTestSupport.h"

using namespace cameratest;

namespace {
// For noisy charts: thresholds above any gradient of the ±40 noise (4 x 240) and below the
// chart's steps (1020); colour limits open.
std::map<std::string, std::string> HighThresholds() {
  auto keys = GoodConfig();
  for (const char* k : {"_RGB_VEdgePeakThreshold", "_RGB_HEdgePeakThreshold", "_RES_R0_VEdgePeakThreshold"})
    keys[k] = "1000";
  // Keys are matched by substring, so any key holding both "Color_" and "_Min", such as
  // "_BlueColor_R_Min", becomes 0, and any holding "_Max" becomes 255.
  for (auto& kv : keys)
    if (kv.first.find("Color_") != std::string::npos && kv.first.find("_Min") != std::string::npos)
      kv.second = "0";
    else if (kv.first.find("Color_") != std::string::npos && kv.first.find("_Max") != std::string::npos)
      kv.second = "255";
  return keys;
}

struct TollgateCameraAnalysis : CameraFixture {
  // Analyses the chart under `keys` and gives the result file.
  std::string Run(const Chart& chart, const std::map<std::string, std::string>& keys = GoodConfig()) {
    // The keys are written before Make, since a freshly made test already holds the file's
    // settings.
    WriteConfig(keys);
    Make();
    LoadChart(chart);
    mTest->ExecTest("PXCameraPic0.png");
    return pxtest::ReadFile("/tmp/CamerAppResult.txt");
  }
  // The colour chart's result table as "field|field|..." lines, read by python's csv module.
  std::string Table() {
    // The script finds the header line and parses the next line as CSV. It prints fields 0 and 1,
    // then three groups of 11 fields (2 to 12, 13 to 23, 24 to 34), one per colour target.
    return factorytest::Python(
        "import csv\n"
        "lines = open('" +
        pxtest::Host("/mfgdata/camera/PXCameraPic0_n.csv") +
        "').read().split('\\n')\n"
        "i = [n for n, l in enumerate(lines) if l.startswith('Image, Result_All, Target#')][0]\n"
        "row = next(csv.reader([lines[i + 1]], skipinitialspace=True))\n"
        "print('|'.join(row[:2]))\n"
        "for t in range(3):\n"
        "    print('|'.join(row[2 + 11 * t:13 + 11 * t]))\n");
  }
};
}  // namespace

TEST_F(TollgateCameraAnalysis, TheGoodChartPasses) {
  EXPECT_EQ("*** Test PASSED ***", Run(GoodChart()));
  // Each target's line is index, colour, first and last column, first and last row, pixel count,
  // average R, G, B, and verdict. 14641 is 121 x 121, since 359 - 239 + 1 = 121.
  EXPECT_EQ(
      "PXCameraPic0.png|PASS\n"
      "0|Blue|239|359|239|359|14641|0|0|255|PASS\n"
      "1|Green|639|759|239|359|14641|0|255|0|PASS\n"
      "2|Red|1039|1159|239|359|14641|255|0|0|PASS\n",
      Table());
  const std::string log = Log("PXCameraPic0_n.csv");
  // find returning 0 means the log begins with exactly this header.
  EXPECT_EQ(0u, log.find("Mfg Camera Test V 6.04 --- 9/4/2011\nImage: PXCameraPic0.png\n\n\nTest Parameters:\n"
                         "\nWidth, Height\n1600, 1200\nRGB Limits\nTarget Color: Blue\nColor, Min, Nom, Max\n"
                         "R, 0, 0, 10\nG, 0, 0, 10\nB, 245, 255, 255\n"));
  // Every magnitude is a multiple of 1020, the chart's step: 3060 = 3 x 1020, 2040 = 2 x 1020.
  EXPECT_NE(std::string::npos, log.find("Found 7 vertical edges\n==============================================\n"
                                        "edgeCol, Magnitude\n99, 3060\n199, 1020\n399, 2040\n599, 1020\n799, 1020\n"
                                        "999, 3060\n1199, 3060\n"));
  EXPECT_NE(std::string::npos, log.find("Found 4 horizontal edges\n==============================================\n"
                                        "edgeRow, Magnitude\n159, 3060\n179, 3060\n199, 3060\n399, 3060\n"));
  EXPECT_NE(std::string::npos, log.find("Resolution Test Result -- Line #: 0 *** PASS ***\n"));
  const std::string end =
      "==============================================\n*** Camera Test PASSED ***\n"
      "==============================================\n";
  // rfind landing at size minus the banner's length means the log ends with the passed banner.
  EXPECT_EQ(log.size() - end.size(), log.rfind(end));
}

// Every value of every scanned pixel against python3's Sobel of v = blue + 2 x green (gradY
// top minus bottom, grad capped at 767), with the border positions at zero.
TEST_F(TollgateCameraAnalysis, EverySobelValueMatchesPython) {
  Chart chart = GoodChart();
  // Noise inside the squares and between two bars, below the raised thresholds.
  chart.noisy = {"(230, 230, 370, 370, (40, 40, 215))", "(630, 230, 770, 370, (40, 215, 40))",
                 "(1030, 230, 1170, 370, (215, 40, 40))", "(285, 780, 395, 820, (215, 215, 215))"};
  // The raised thresholds keep the noise from adding edges, so the edge lists and the scan stay
  // those of the plain chart.
  EXPECT_EQ("*** Test PASSED ***", Run(chart, HighThresholds()));
  // The script tracks the current "Row: " or "Column: " header and checks each 11-field line
  // beneath it. Field 5 must equal v, and fields 7 to 10 must equal the magnitude, gx, gy and the
  // capped sum. Border pixels are expected as zeros. The count 3899 is 1599 + 3 x 300 + 1400.
  const std::string out = factorytest::Python(
      ChartPython(chart) +
      "rows = chart()\n"
      "v = lambda x, y: rows[y][x * 3 + 2] + 2 * rows[y][x * 3 + 1]\n"
      "def sobel(x, y):\n"
      "    gx = sum(k * v(x + dx, y + dy) for k, dx, dy in [(-1,-1,-1),(1,1,-1),(-2,-1,0),(2,1,0),(-1,-1,1),(1,1,1)])\n"
      "    gy = sum(k * v(x + dx, y + dy) for k, dx, dy in [(1,-1,-1),(2,0,-1),(1,1,-1),(-1,-1,1),(-2,0,1),(-1,1,1)])\n"
      "    return gx, gy, min(767, abs(gx) + abs(gy))\n"
      "lines = open('" +
      pxtest::Host("/mfgdata/camera/PXCameraPic0_n.csv") +
      "').read().split('\\n')\n"
      "checked, bad, where = 0, 0, None\n"
      "for n, l in enumerate(lines):\n"
      "    if l.startswith('Row: '): where = ('row', int(l[5:]))\n"
      "    elif l.startswith('Column: '): where = ('col', int(l[8:]))\n"
      "    elif where and l[:1].isdigit() and l.count(',') == 10:\n"
      "        f = [int(s) for s in l.split(',')]\n"
      "        x, y = (f[0], where[1]) if where[0] == 'row' else (where[1], f[0])\n"
      "        border = y in (0, H - 1) or (where[0] == 'row' and x in (0, W - 1))\n"
      "        gx, gy, g = (0, 0, 0) if border else sobel(x, y)\n"
      "        m = abs(gx) if where[0] == 'row' else abs(gy)\n"
      "        if f[5] != v(x, y) or f[7:] != [m, gx, gy, g]: bad += 1\n"
      "        checked += 1\n"
      "    elif not l[:1].isdigit(): where = None if l.startswith('Found') else where\n"
      "print(checked, bad)\n");
  // One row of 1599 columns, three columns of 300 rows, the region's 1400 columns.
  EXPECT_EQ("3899 0\n", out);
}

TEST_F(TollgateCameraAnalysis, NoisySquaresAverageAsPythonDoes) {
  Chart chart = GoodChart();
  chart.noisy = {"(230, 230, 370, 370, (40, 40, 215))", "(630, 230, 770, 370, (40, 215, 40))",
                 "(1030, 230, 1170, 370, (215, 40, 40))"};
  EXPECT_EQ("*** Test PASSED ***", Run(chart, HighThresholds()));
  // Python averages each square's columns c0 to c1 and rows 239 to 359 inclusive, using integer
  // division for each channel.
  const std::string expected =
      factorytest::Python(ChartPython(chart) +
                          "rows = chart()\n"
                          "for t, (c0, c1) in enumerate([(239, 359), (639, 759), (1039, 1159)]):\n"
                          "    px = [rows[y][x * 3:x * 3 + 3] for y in range(239, 360) for x in range(c0, c1 + 1)]\n"
                          "    print('|'.join(str(sum(p[k] for p in px) // len(px)) for k in range(3)))\n");
  const std::string table = Table();
  std::string measured;
  // The first table line (image and verdict) is skipped. Each target line then loses its first
  // seven fields and its trailing verdict, so "0|Blue|239|359|239|359|14641|0|0|255|PASS" becomes
  // "0|0|255".
  for (size_t at = table.find('\n') + 1; at < table.size(); at = table.find('\n', at) + 1) {
    std::string line = table.substr(at, table.find('\n', at) - at);
    for (int skip = 0; skip < 7; ++skip) line.erase(0, line.find('|') + 1);
    measured += line.substr(0, line.rfind('|')) + "\n";
  }
  EXPECT_EQ(expected, measured);
}

TEST_F(TollgateCameraAnalysis, AveragesAgainstTheLimits) {
  struct Case {
    const char* key;
    const char* value;
    bool pass;
  } cases[] = {{"_BlueColor_R_Min", "20", true},
               {"_BlueColor_R_Max", "20", true},
               {"_BlueColor_R_Max", "19", false},
               {"_BlueColor_R_Min", "21", false}};
  Chart chart = GoodChart();
  // The blue square now has R = 20, which lies outside GoodConfig's blue R maximum of 10.
  chart.rects[2] = "(200, 200, 400, 400, (20, 0, 255))";
  WritePng(chart, "/host/camera/chart1.png");
  for (const Case& c : cases) {
    auto keys = GoodConfig();
    // The maximum is first raised to 30, so the cases that change only the minimum still fail or
    // pass on that minimum alone. The limits are inclusive: 20 passes both a minimum and a maximum
    // of 20.
    keys["_BlueColor_R_Max"] = "30";
    keys[c.key] = c.value;
    EXPECT_EQ(c.pass ? "*** Test PASSED ***" : "*** Test FAILED *** ", Run(chart, keys)) << c.key << c.value;
    // The test object is dropped so the next Run makes a fresh one under the new keys.
    mTest.reset();
  }
  // This reads only the last run's log, which comes from the failing minimum of 21.
  EXPECT_EQ(std::string::npos, Log("PXCameraPic0_n.csv").find("FAIL --"));  // no reason line for the averages
}

TEST_F(TollgateCameraAnalysis, MoreHorizontalEdgesThanExpectedPass) {
  Chart chart = GoodChart();
  // A black bar across rows 420 to 430 adds two horizontal edges, taking the count from 4 to 6,
  // and the chart still passes.
  chart.rects.push_back("(0, 420, 1600, 430, (0, 0, 0))");
  EXPECT_EQ("*** Test PASSED ***", Run(chart));
  EXPECT_NE(std::string::npos, Log("PXCameraPic0_n.csv").find("Found 6 horizontal edges\n"));
}

TEST_F(TollgateCameraAnalysis, AFailedChartSkipsTheRegionsButHighlightsThem) {
  Chart chart = GoodChart();
  // A white area replaces the green square, so its two vertical edges vanish and 7 edges become 5.
  chart.rects[3] = "(600, 200, 800, 400, (255, 255, 255))";  // no green square: five edges
  EXPECT_EQ("*** Test FAILED *** ", Run(chart));
  const std::string log = Log("PXCameraPic0_n.csv");
  EXPECT_NE(std::string::npos,
            log.find("Image, Result_All, \nPXCameraPic0.png, FAIL -- Found 5 V-Edges .. expected: 7\n"));
  EXPECT_EQ(std::string::npos, log.find("Resolution Test -- Line #"));
  EXPECT_NE(std::string::npos, log.find("*** Camera Test FAILED ***\n"));
  // Region 0 (columns 100 to 1500, row 800) in blue at alpha 100 on the 240 x 180 window.
  EXPECT_EQ(0x640000FFu, Overlay(40 + 100 * 240 / 1600, 63 + 800 * 180 / 1200));
  // Column 1500 maps to 225, so the last highlighted x is 264. Row 184 is still highlighted.
  EXPECT_EQ(0x640000FFu, Overlay(40 + 1500 * 240 / 1600 - 1, 63 + 120 + 2 - 1));
  // x 265 lies just past the region's right end and is not highlighted.
  EXPECT_EQ(0u, Overlay(40 + 1500 * 240 / 1600, 63 + 120));
}

TEST_F(TollgateCameraAnalysis, ABandAboveThePictureFindsNoHorizontalEdge) {
  auto keys = GoodConfig();
  keys["_RGB_ImageRowNum_0"] = "100";  // rows -50 .. 250
  Chart chart = GoodChart();
  for (std::string& r : chart.rects)  // squares from row 80
    if (r.find(", 200, ") != std::string::npos) r.replace(r.find(", 200, "), 7, ", 80, ");
  EXPECT_EQ("*** Test FAILED *** ", Run(chart, keys));
  EXPECT_NE(std::string::npos, Log("PXCameraPic0_n.csv").find("FAIL -- Found 0 H-Edges .. expected: 4\n"));
}

TEST_F(TollgateCameraAnalysis, MaximumEdgesZeroSkipsTheChartOrTheRegion) {
  auto keys = GoodConfig();
  keys["_RGB_MaxNumEdges"] = "0";
  // A default Chart has no bars, so region 0 finds none.
  Chart blank;
  EXPECT_EQ("*** Test FAILED *** ", Run(blank, keys));  // region 0 finds no bars
  // With the colour chart's edge maximum at 0, the chart analysis and its "RGB Limits" section are
  // skipped.
  EXPECT_EQ(std::string::npos, Log("PXCameraPic0_n.csv").find("RGB Limits"));
  mTest.reset();
  keys["_RES_R0_MaxNumEdges"] = "0";
  EXPECT_EQ("*** Test PASSED ***", Run(blank, keys));
  EXPECT_EQ(std::string::npos, Log("PXCameraPic0_n.csv").find("Resolution Test"));
  // Window point (100, 183) maps back to column 400, row 800, which lies inside region 0, yet it
  // is left clear.
  EXPECT_EQ(0u, Overlay(40 + 60, 63 + 120));  // nothing highlighted
}

TEST_F(TollgateCameraAnalysis, NoLogFolderMeansNoResultFile) {
  Make();
  LoadChart(GoodChart());
  // The result file is removed as well, so one left from an earlier run cannot make the check
  // pass.
  pxtest::RemoveAll("/mfgdata/camera");
  pxtest::RemoveAll("/tmp/CamerAppResult.txt");
  mTest->ExecTest("PXCameraPic0.png");
  EXPECT_FALSE(pxtest::Exists("/tmp/CamerAppResult.txt"));
}
