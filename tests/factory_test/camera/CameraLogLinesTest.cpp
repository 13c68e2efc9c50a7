// The edge searches' log lines: byte for byte what "%d, %d, ..., %d\n" prints, in order with the
// writes around them, across block boundaries; and a whole row search's pixel lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "CameraFixture.h"
#include "DeviceRootEnvironment.h"
#include "hwtests/camera/CameraLogLines.h"
#include "hwtests/camera/CameraTestTexts.h"
#include "pxos/FileSystem.h"

using namespace cameratest;

namespace {
std::string Printf(const int (&v)[11]) {
  char line[256];
  snprintf(line, sizeof(line), "%d, %d, %d, %d, %d, %d, %d, %d, %d, %d, %d\n", v[0], v[1], v[2], v[3], v[4], v[5], v[6],
           v[7], v[8], v[9], v[10]);
  return line;
}
}  // namespace

TEST(TollgateCameraLogLines, EqualPrintfAcrossBlocksAndKeepTheirPlace) {
  const std::vector<int> values = {0,        1,       -1,       9,       10,      -10,     99,         100,   -767,
                                   999,      1000,    -3060,    9999,    10000,   -10001,  65535,      99999, 100000,
                                   -1000000, 1234567, 99999999, 1 << 30, INT_MAX, INT_MIN, INT_MIN + 1};
  char* data = nullptr;
  size_t size = 0;
  FILE* file = open_memstream(&data, &size);
  std::string expected;
  {
    CameraLogLines lines(file);
    // Far more than a block: every value in every field, maximal lines included.
    for (int n = 0; n < 3000; ++n) {
      int v[11];
      for (int i = 0; i < 11; ++i) v[i] = values[(n * 7 + i * (n % 5 + 1)) % values.size()];
      if (n % 100 == 50) std::fill(v, v + 11, INT_MIN);
      lines.Write(v);
      expected += Printf(v);
    }
    lines.Flush();
    fputs("after\n", file);
    expected += "after\n";
    lines.Write({-5, 4, 3, 2, 1, 0, -1, -2, -3, -4, -5});  // the rest goes out at the end of the scope
    expected += "-5, 4, 3, 2, 1, 0, -1, -2, -3, -4, -5\n";
  }
  fclose(file);
  EXPECT_EQ(expected, std::string(data, size));
  free(data);
}

using TollgateCameraSearchLog = CameraFixture;

TEST_F(TollgateCameraSearchLog, RowLinesArePrintfsInOrderBeforeTheResult) {
  Make();
  ASSERT_NO_FATAL_FAILURE(LoadNoise(11));
  tEgdeDetectionPrm prm{};
  prm.maxNumEdges = 4;
  prm.vEdgePeakThreshold = 2000;
  prm.eCol = 1600;
  std::vector<int32_t> magnitude(1600);
  std::vector<uint32_t> edges(4);
  FILE* file = pxos::Fopen("/tmp/searchlog.csv", "w");
  int count = 0;
  mTest->LocateVerticalEdge_Sobel(prm, magnitude.data(), edges.data(), file, count, 600);
  fclose(file);
  const std::string log = pxtest::ReadFile("/tmp/searchlog.csv");
  const std::string header = "ColIndex, red, green, blue, rgbT, rgbC, rgbB, abs(gradX), gradX, gradY, grad\n";
  size_t at = log.find(header);
  ASSERT_NE(std::string::npos, at);
  at += header.size();
  int negatives = 0;
  for (int x = 0; x < 1600; ++x) {
    const size_t end = log.find('\n', at);
    ASSERT_NE(std::string::npos, end);
    const std::string line = log.substr(at, end + 1 - at);
    int v[11];
    ASSERT_EQ(11, sscanf(line.c_str(), "%d, %d, %d, %d, %d, %d, %d, %d, %d, %d, %d", &v[0], &v[1], &v[2], &v[3], &v[4],
                         &v[5], &v[6], &v[7], &v[8], &v[9], &v[10]))
        << line;
    ASSERT_EQ(x, v[0]);
    ASSERT_EQ(Printf(v), line);
    negatives += v[8] < -999;
    at = end + 1;
  }
  EXPECT_GT(negatives, 0);  // four-digit negative gradients were logged
  // The last pixel line is followed by the result, not by a late block of lines.
  char found[64];
  snprintf(found, sizeof(found), "%sFound %d vertical edges\n", kHeaderSeparator, count);
  EXPECT_EQ(at, log.find(found));
}
