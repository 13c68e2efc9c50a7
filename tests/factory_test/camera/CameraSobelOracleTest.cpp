// The edge searches' magnitudes against OpenCV's cv::Sobel (3 x 3 on v = blue + 2 x green,
// dy negated: the searches take top minus bottom) off the border, on a noisy picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "CameraFixture.h"
#include "pxos/FileSystem.h"

using namespace cameratest;

using TollgateCameraSobelOracle = CameraFixture;

TEST_F(TollgateCameraSobelOracle, MagnitudesEqualOpenCV) {
  Make();
  ASSERT_NO_FATAL_FAILURE(LoadNoise(7));
  // The picture is 1600 x 1200 pixels of three bytes each; v is byte 2 plus twice byte 1, so byte
  // 1 = 20 and byte 2 = 10 give 10 + 2 x 20 = 50.
  const unsigned char* pixels = mTest->picture().buffer;
  cv::Mat v(1200, 1600, CV_32F);
  for (int y = 0; y < 1200; ++y)
    for (int x = 0; x < 1600; ++x) {
      const unsigned char* p = pixels + (y * 1600 + x) * 3;
      v.at<float>(y, x) = static_cast<float>(p[2] + 2 * p[1]);
    }
  cv::Mat gx, gy;
  cv::Sobel(v, gx, CV_32F, 1, 0, 3);
  cv::Sobel(v, gy, CV_32F, 0, 1, 3);
  tEgdeDetectionPrm prm{};
  prm.maxNumEdges = 1600;
  // Both thresholds sit far above any magnitude this data can give: v is at most 255 + 2 x 255 =
  // 765, and a 3 x 3 Sobel weighs it by at most 4, so 3060.
  prm.vEdgePeakThreshold = prm.hEdgePeakThreshold = 1 << 30;
  prm.eRow = 1200;
  prm.eCol = 1600;
  std::vector<int32_t> magnitude(1600);
  std::vector<uint32_t> edges(1600);
  FILE* log = pxos::Fopen("/tmp/oracle.csv", "w");
  int count = 0;
  // Rows 1 and 1198 are the outermost rows with a full 3 x 3 neighbourhood; only columns 1 to 1598
  // are compared, where OpenCV's border handling plays no part.
  for (int row : {1, 300, 1198}) {
    mTest->LocateVerticalEdge_Sobel(prm, magnitude.data(), edges.data(), log, count, row);
    for (int x = 1; x < 1599; ++x)
      ASSERT_EQ(std::abs(static_cast<int>(gx.at<float>(row, x))), magnitude[x]) << row << ", " << x;
    EXPECT_EQ(0, magnitude[0]);
  }
  for (int column : {1, 799, 1598}) {
    ASSERT_EQ(0, mTest->LocateHorizontalEdge_Sobel(prm, column, magnitude.data(), edges.data(), log, count));
    for (int y = 1; y < 1199; ++y)
      ASSERT_EQ(std::abs(static_cast<int>(-gy.at<float>(y, column))), magnitude[y]) << column << ", " << y;
    EXPECT_EQ(0, magnitude[0]);
    EXPECT_EQ(0, magnitude[1199]);
  }
  fclose(log);
}
