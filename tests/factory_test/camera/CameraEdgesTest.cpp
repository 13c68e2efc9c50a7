// The edge searches on small made-up pictures: where a step is found, the window and peak
// rules, the threshold, the borders and scans that start above or end below the picture.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "CameraFixture.h"
#include "DeviceRootEnvironment.h"
#include "Plovix/Tessel/Host/KernelControl.h"
#include "pxos/FileSystem.h"

using namespace cameratest;

namespace {
struct TollgateCameraEdges : CameraFixture {
  void SetUp() override {
    CameraFixture::SetUp();
    Make();
    ASSERT_TRUE(mTest->AllocatePicture());
    prm = tEgdeDetectionPrm{};
    prm.maxNumEdges = 10;
    prm.vEdgePeakThreshold = prm.hEdgePeakThreshold = 100;
    prm.edgePeakSearchRange = 5;
    prm.eRow = 1199;
    prm.eCol = 1599;
  }
  // Every row alike: v of column x is profile(x), carried by the blue byte (byte 2).
  void Columns(const std::function<int(int)>& profile) {
    Plovix::Tessel::tVideoSurf& p = mTest->picture();
    for (int y = 0; y < 1200; ++y)
      for (int x = 0; x < 1600; ++x) {
        unsigned char* px = p.buffer + (y * 1600 + x) * 3;
        px[0] = px[1] = 0;
        px[2] = static_cast<unsigned char>(profile(x));
      }
  }
  std::vector<uint32_t> Vertical(int row) {
    FILE* f = pxos::Fopen("/tmp/edges.csv", "w");
    int count = -1;
    mTest->LocateVerticalEdge_Sobel(prm, magnitude, edges, f, count, row);
    fclose(f);
    return std::vector<uint32_t>(edges, edges + count);
  }
  tEgdeDetectionPrm prm;
  int32_t magnitude[1600];
  uint32_t edges[10];
};

int Step(int x, int at, int low, int high) { return x < at ? low : high; }
}  // namespace

TEST_F(TollgateCameraEdges, AStepIsFoundAtTheColumnBeforeIt) {
  Columns([](int x) { return Step(x, 500, 10, 200); });
  EXPECT_EQ(std::vector<uint32_t>{499}, Vertical(10));  // 499 and 500 are equal peaks: the first
  EXPECT_EQ(760, magnitude[499]);
  EXPECT_EQ(760, magnitude[500]);
  prm.edgePeakSearchRange = 0;  // no window: the equal neighbour is an edge of its own
  EXPECT_EQ((std::vector<uint32_t>{499, 500}), Vertical(10));
}

TEST_F(TollgateCameraEdges, AMagnitudeEqualToTheThresholdIsNoEdge) {
  Columns([](int x) { return Step(x, 500, 0, 50); });  // |gradX| = 4 x 50
  prm.vEdgePeakThreshold = 200;
  EXPECT_TRUE(Vertical(10).empty());
  prm.vEdgePeakThreshold = 199;
  EXPECT_EQ(std::vector<uint32_t>{499}, Vertical(10));
}

// Magnitudes 200, 600, 400 at 98, 99, 100: the window keeps the strongest, unless the
// maximum number of edges was reached at 98.
TEST_F(TollgateCameraEdges, TheStrongestPeakOfAWindowIsTheEdge) {
  const int v[] = {0, 50, 150, 150};
  Columns([&](int x) { return x < 99 ? 0 : x > 101 ? 150 : v[x - 98]; });
  EXPECT_EQ(std::vector<uint32_t>{99}, Vertical(10));
  EXPECT_EQ(600, magnitude[99]);
  prm.maxNumEdges = 1;
  EXPECT_EQ(std::vector<uint32_t>{98}, Vertical(10));
}

TEST_F(TollgateCameraEdges, ANewEdgeLiesMoreThanTheRangeBeyondTheLast) {
  struct Case {
    int gap;
    std::vector<uint32_t> edges;
  } cases[] = {{4, {299}}, {5, {299, 305}}, {7, {299, 306}}};
  for (const Case& c : cases) {
    // A bar `gap` wide: equal peaks at 299, 300 and at gap - 1, gap columns on; the window
    // of 299 spans up to 304.
    Columns([&](int x) { return x >= 300 && x < 300 + c.gap ? 200 : 0; });
    EXPECT_EQ(c.edges, Vertical(10)) << "gap " << c.gap;
  }
}

TEST_F(TollgateCameraEdges, BorderRowsAndColumnsGiveZeros) {
  Columns([](int x) { return x == 0 ? 0 : 255; });
  for (int row : {0, 1199}) {
    EXPECT_TRUE(Vertical(row).empty());
    for (int x = 0; x < 1599; ++x) ASSERT_EQ(0, magnitude[x]) << row;
  }
  Vertical(10);
  EXPECT_EQ(0, magnitude[0]);
  EXPECT_EQ(1020, magnitude[1]);
  const std::string log = pxtest::ReadFile("/tmp/edges.csv");
  EXPECT_NE(std::string::npos, log.find("\n0, -1, -1, -1, -1, 0, -1, 0, 0, 0, 0\n"));
  EXPECT_NE(std::string::npos, log.find("\n1, 0, 0, 255, 255, 255, 255, 1020, 1020, 0, 767\n"));
  EXPECT_EQ(std::string::npos, log.find("\n1599, "));  // the end is exclusive
}

TEST_F(TollgateCameraEdges, HorizontalSearchBoundsAndColumns) {
  Columns([](int) { return 0; });
  Plovix::Tessel::tVideoSurf& p = mTest->picture();
  for (int y = 600; y < 1200; ++y)
    for (int x = 0; x < 1600; ++x) p.buffer[(y * 1600 + x) * 3 + 1] = 100;  // green: v = 200 from row 600
  FILE* f = pxos::Fopen("/tmp/h.csv", "w");
  int count = -1;
  EXPECT_EQ(0, mTest->LocateHorizontalEdge_Sobel(prm, 50, magnitude, edges, f, count));
  ASSERT_EQ(1, count);
  EXPECT_EQ(599u, edges[0]);
  EXPECT_EQ(800, magnitude[599]);
  prm.sRow = 150 - 300;  // a band above the picture: a large 16-bit start, nothing scanned
  EXPECT_EQ(0, mTest->LocateHorizontalEdge_Sobel(prm, 50, magnitude, edges, f, count));
  EXPECT_EQ(0, count);
  prm.sRow = 1100;  // a band below: the scan ends at the last row
  prm.eRow = 1400;
  EXPECT_EQ(0, mTest->LocateHorizontalEdge_Sobel(prm, 50, magnitude, edges, f, count));
  for (int column : {0, 1599})
    EXPECT_EQ(258, mTest->LocateHorizontalEdge_Sobel(prm, column, magnitude, edges, f, count));
  fclose(f);
  const std::string log = pxtest::ReadFile("/tmp/h.csv");
  EXPECT_NE(std::string::npos, log.find("\n1199, -1, -1, -1, -1, 200, -1, 0, 0, 0, 0\n"));
  EXPECT_EQ(std::string::npos, log.find("\n1200, "));
  EXPECT_NE(std::string::npos, log.find("Column: 1599\nError! sCol = 1599\n=========="));
}

TEST_F(TollgateCameraEdges, ResolutionTestCountsVerticalEdges) {
  Columns([](int) { return 90; });
  prm.expectedNumVEdges = 4;
  prm.imageRow = 10;
  FILE* f = pxos::Fopen("/tmp/r.csv", "w");
  EXPECT_FALSE(mTest->ExecResolutionTest("x", f, prm, 4));
  Columns([](int x) { return (x / 200) % 2 == 1 && x < 700 ? 200 : 0; });  // edges 199, 399, 599, 699
  EXPECT_TRUE(mTest->ExecResolutionTest("x", f, prm, 5));
  Plovix::Tessel::Host::FailMallocs(1);
  EXPECT_FALSE(mTest->ExecResolutionTest("x", f, prm, 6));
  fclose(f);
  const std::string log = pxtest::ReadFile("/tmp/r.csv");
  EXPECT_NE(std::string::npos, log.find("\nResolution Test -- Line #: 4\n"));
  EXPECT_NE(std::string::npos,
            log.find("Found 0 V-Edges .. expected: 4\nResolution Test Result -- Line #: 4 *** FAIL ***\n"));
  EXPECT_NE(std::string::npos, log.find("Resolution Test Result -- Line #: 5 *** PASS ***\n"));
  EXPECT_NE(std::string::npos,
            log.find("\nResolution Test -- Line #: 6\n==============================================\n"
                     "Out of memory!Resolution Test Result -- Line #: 6 *** FAIL ***\n"));
}
