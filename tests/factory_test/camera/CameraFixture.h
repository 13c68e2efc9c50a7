// Camera test fixtures: a complete configuration file, an overlay layer, charts drawn by
// python3 (standard library) as PNG files, and the test object on them.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "hwtests/camera/CameraTest.h"

namespace cameratest {

// Every key of a configuration that passes on Chart().
std::map<std::string, std::string> GoodConfig();
// Writes the configuration as key=value; lines for gPlatform (1 by default).
void WriteConfig(const std::map<std::string, std::string>& keys, const std::string& extraLines = "");

// A chart as python3 rectangles: "(x0, y0, x1, y1, (r, g, b))" on a white background;
// `noisy` rectangles get a deterministic ±40 noise.
struct Chart {
  std::vector<std::string> rects;
  std::vector<std::string> noisy;
};
// The colour chart (band row 300) and resolution bars (row 800) that pass GoodConfig().
Chart GoodChart();
// The python3 function chart() building the picture as a list of rows of (r, g, b).
std::string ChartPython(const Chart& chart);
// Writes the chart as a PNG at a logical path.
void WritePng(const Chart& chart, const std::string& logical);

class CameraFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A test object on an overlay of the screen class's size, its configuration read.
  void Make(bool readConfig = true);
  // The picture memory filled with the chart (as the camera delivers it).
  void LoadChart(const Chart& chart);
  // The picture memory filled with deterministic noise from `seed`.
  void LoadNoise(unsigned seed);
  std::string Log(const std::string& name) const;  // the analysis log of a picture name
  uint32_t Overlay(int x, int y) const;            // 0xAARRGGBB
  void BlackOverlay();                             // opaque black, as the test's screens start

  void* mOverlay = nullptr;
  std::unique_ptr<CCameraTest> mTest;
};

}  // namespace cameratest
