// The camera test's analysis beside OpenCV on the same 1600 x 1200 chart: the row and column
// searches (log into memory) against cv::Sobel over the same three-row strip, the window
// reduction against cv::resize (nearest), the square averages against cv::mean, and a whole
// analysis run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "BenchDeviceRoot.h"
#include "Plovix/Tessel/DisplayMPI.h"
#include "globals/Globals.h"
#include "hwtests/camera/CameraTest.h"
#include "pxos/host/CommandControl.h"

namespace {
// Picture size. Pixels are three bytes each, and rows are kW * 3 bytes apart.
const int kW = 1600, kH = 1200;

// Bytes are R, G, B. Black fills rows 160 to 179 and a block at x 100 to 199, y 200 to 399. In the
// same rows, the blue, green and red squares fill x 200–399, 600–799 and 1000–1199, each leaving
// only its own byte at 255. In rows 700 to 899, x 200 to 1199, (x / 40) % 5 < 2 gives 80 black
// columns then 120 white, e.g. 200–279 black and 280–399 white.
void DrawChart(unsigned char* pixels) {
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      unsigned char* p = pixels + (static_cast<size_t>(y) * kW + x) * 3;
      const bool bar = (y >= 160 && y < 180) || (y >= 200 && y < 400 && x >= 100 && x < 200) ||
                       (y >= 700 && y < 900 && x >= 200 && x < 1200 && (x / 40) % 5 < 2);
      const bool blue = y >= 200 && y < 400 && x >= 200 && x < 400;
      const bool green = y >= 200 && y < 400 && x >= 600 && x < 800;
      const bool red = y >= 200 && y < 400 && x >= 1000 && x < 1200;
      p[0] = bar || blue || green ? 0 : 255;
      p[1] = bar || blue || red ? 0 : 255;
      p[2] = bar || green || red ? 0 : 255;
    }
}

// One device root, one configured test object with the chart in its picture.
struct Bench {
  // Declared first, so the device root exists before the constructor body writes the config into
  // it.
  benchroot::DeviceRoot root;
  void* overlay = nullptr;
  std::unique_ptr<CCameraTest> test;
  Bench() {
    gAppPath = const_cast<char*>("/PX/Base/Tollgate");
    gPlatform = 1;
    gScreenSize = 1;
    gWidth = 320;
    gHeight = 240;
    pxos::commands::InstallFake("echo ", [](const std::string&) { return 0; });
    std::string config =
        "_DebugLevel=1;\n_LogFilePath=\"/tmp\";\n_ImageHoldTime_Sec=0;\n_ImageAlignmentMarkerColOffset=10;\n"
        "_ImageAlignmentMarkerRowOffset=8;\n_ImageType=0;\n_ORGB_ImageRowNum_0=300;\n_RGB_ImageRowNum_0=300;\n"
        "_RGB_BarHeight_Pixels=150;\n_RES_NumRegions=1;\n_RES_R0_ImageRowNum_0=800;\n"
        "_RES_R0_MinVEdgeSpacing_Pixels=10;\n_RES_R0_MaxVEdgeSpacing_Pixels=100;\n_RES_R0_sColNum_0=100;\n"
        "_RES_R0_eColNum_0=1500;\n";
    const char* common[] = {
        "_MaxNumEdges",        "_ExpectedNumVEdges",   "_ExpectedNumHEdges",         "_VEdgePeakThreshold",
        "_HEdgePeakThreshold", "_EdgeWidthMax_Pixels", "_EdgePeakSearchRange_Pixels"};
    const char* rgb[] = {"12", "7", "4", "500", "500", "10", "5"};
    const char* res[] = {"20", "10", "0", "500", "500", "10", "5"};
    // Each of the seven edge parameters is written three times: the rgb[] value under _ORGB and
    // _RGB, and the res[] value under _RES_R0. For example, _RGB_MaxNumEdges=12 and
    // _RES_R0_MaxNumEdges=20.
    for (int i = 0; i < 7; ++i)
      config += std::string("_ORGB") + common[i] + "=" + rgb[i] + ";\n_RGB" + common[i] + "=" + rgb[i] + ";\n_RES_R0" +
                common[i] + "=" + res[i] + ";\n";
    // Every colour gets, in each channel, a minimum of 0 and a maximum of 255 around an expected
    // 128.
    for (const char* t : {"_BlueColor", "_GreenColor", "_RedColor"})
      for (const char* c : {"_R", "_G", "_B"})
        config += std::string(t) + c + "_Min=0;\n" + t + c + "_Expected=128;\n" + t + c + "_Max=255;\n";
    benchroot::WriteDeviceFile("/PX/Base/Tollgate/CameraAppConfig.txt", config);
    overlay = Plovix::Tessel::CDisplayMPI().CreateHandle(240, 320, Plovix::Tessel::kPixelFormatARGB8888, nullptr);
    test.reset(new CCameraTest(overlay, nullptr));
    // Every benchmark needs the parsed config and the picture buffer, so a failure of either
    // aborts the process.
    if (test->ReadConfigurationPrm(false) != 0 || !test->AllocatePicture()) abort();
    DrawChart(test->picture().buffer);
  }
};
Bench& Shared() {
  // Built on first use, before that benchmark's timing loop, and never destroyed.
  static Bench* b = new Bench;
  return *b;
}

// A log in memory, rewound for every run.
struct MemoryLog {
  char* data = nullptr;
  size_t size = 0;
  // open_memstream updates data and size when the stream is flushed or closed, so the destructor
  // must call fclose before free.
  FILE* file = open_memstream(&data, &size);
  ~MemoryLog() {
    fclose(file);
    free(data);
  }
};

void BM_RowSearch(benchmark::State& state) {
  Bench& b = Shared();
  MemoryLog log;
  tEgdeDetectionPrm prm = b.test->config().rgb;
  std::vector<int32_t> magnitude(kW);
  // Room for the config's maximum edge count, 12 in the RGB settings.
  std::vector<uint32_t> edges(prm.maxNumEdges);
  for (auto _ : state) {
    // Rewinding lets each run overwrite the same bytes instead of growing the buffer.
    rewind(log.file);
    int count = 0;
    // Searches row 300, the configured RGB image row.
    b.test->LocateVerticalEdge_Sobel(prm, magnitude.data(), edges.data(), log.file, count, 300);
    benchmark::DoNotOptimize(count);
  }
}

void BM_ColumnSearch(benchmark::State& state) {
  Bench& b = Shared();
  MemoryLog log;
  tEgdeDetectionPrm prm = b.test->config().rgb;
  // The whole picture height, rows 0 to 1199, is searched at column 299.
  prm.sRow = 0;
  prm.eRow = kH;
  std::vector<int32_t> magnitude(kW);
  std::vector<uint32_t> edges(prm.maxNumEdges);
  for (auto _ : state) {
    rewind(log.file);
    int count = 0;
    b.test->LocateHorizontalEdge_Sobel(prm, 299, magnitude.data(), edges.data(), log.file, count);
    benchmark::DoNotOptimize(count);
  }
}

// v = blue + 2 x green of rows 299..301, then the x derivative of the middle row.
void BM_OpenCVSobelRow(benchmark::State& state) {
  Bench& b = Shared();
  for (auto _ : state) {
    // The strip is allocated inside the loop, so its allocation is timed too.
    cv::Mat strip(3, kW, CV_16S);
    for (int r = 0; r < 3; ++r) {
      // Rows 299 to 301, centred on row 300, which the row search uses.
      const unsigned char* p = b.test->picture().buffer + static_cast<size_t>(299 + r) * kW * 3;
      short* out = strip.ptr<short>(r);
      for (int x = 0; x < kW; ++x) out[x] = static_cast<short>(p[x * 3 + 2] + 2 * p[x * 3 + 1]);
    }
    cv::Mat gx, gy;
    cv::Sobel(strip, gx, CV_16S, 1, 0, 3, 1, 0, cv::BORDER_REPLICATE);
    cv::Sobel(strip, gy, CV_16S, 0, 1, 3, 1, 0, cv::BORDER_REPLICATE);
    benchmark::DoNotOptimize(gx.data);
    benchmark::DoNotOptimize(gy.data);
  }
}

// The same along a column: a three-column strip of every row.
void BM_OpenCVSobelColumn(benchmark::State& state) {
  Bench& b = Shared();
  for (auto _ : state) {
    cv::Mat strip(kH, 3, CV_16S);
    for (int y = 0; y < kH; ++y) {
      // Columns 298 to 300 of each row, centred on column 299, which the column search uses.
      const unsigned char* p = b.test->picture().buffer + (static_cast<size_t>(y) * kW + 298) * 3;
      short* out = strip.ptr<short>(y);
      for (int c = 0; c < 3; ++c) out[c] = static_cast<short>(p[c * 3 + 2] + 2 * p[c * 3 + 1]);
    }
    cv::Mat gx, gy;
    cv::Sobel(strip, gx, CV_16S, 1, 0, 3, 1, 0, cv::BORDER_REPLICATE);
    cv::Sobel(strip, gy, CV_16S, 0, 1, 3, 1, 0, cv::BORDER_REPLICATE);
    benchmark::DoNotOptimize(gx.data);
    benchmark::DoNotOptimize(gy.data);
  }
}

void BM_ResizeNearestNeighbor(benchmark::State& state) {
  Bench& b = Shared();
  // Output is 4:3: an argument of 240 gives 240 x 180, and 480 gives 480 x 360.
  const int w = static_cast<int>(state.range(0)), h = w * 3 / 4;
  std::vector<unsigned char> dst(static_cast<size_t>(w) * h * 3);
  Plovix::Tessel::tVideoSurf out{w, h, w * 3, dst.data(), Plovix::Tessel::kPixelFormatRGB888};
  for (auto _ : state) {
    CCameraTest::ResizeNearestNeighbor(b.test->picture(), out, 3, false);
    benchmark::ClobberMemory();
  }
}

void BM_OpenCVResizeNearest(benchmark::State& state) {
  Bench& b = Shared();
  const int w = static_cast<int>(state.range(0)), h = w * 3 / 4;
  // src wraps the picture buffer without a copy, and dst is sized once so resize reuses it.
  cv::Mat src(kH, kW, CV_8UC3, b.test->picture().buffer), dst(h, w, CV_8UC3);
  for (auto _ : state) {
    cv::resize(src, dst, dst.size(), 0, 0, cv::INTER_NEAREST);
    benchmark::ClobberMemory();
  }
}

// The three squares' averages (121 x 121 pixels each).
void BM_Averages(benchmark::State& state) {
  Bench& b = Shared();
  MemoryLog log;
  for (auto _ : state) {
    int failed = 0;
    for (int t = 0; t < 3; ++t)
      failed += b.test->ComputeAvr(b.test->picture().buffer, 239 + 400 * t, 359 + 400 * t, 239, 359, t, log.file);
    benchmark::DoNotOptimize(failed);
  }
}

void BM_OpenCVMean(benchmark::State& state) {
  Bench& b = Shared();
  cv::Mat src(kH, kW, CV_8UC3, b.test->picture().buffer);
  for (auto _ : state) {
    for (int t = 0; t < 3; ++t) {
      cv::Scalar m = cv::mean(src(cv::Rect(239 + 400 * t, 239, 121, 121)));
      benchmark::DoNotOptimize(m);
    }
  }
}

void BM_ExecTest(benchmark::State& state) {
  Bench& b = Shared();
  for (auto _ : state) b.test->ExecTest("PXCameraPic0.png");
}
}  // namespace

BENCHMARK(BM_RowSearch)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenCVSobelRow)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ColumnSearch)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenCVSobelColumn)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ResizeNearestNeighbor)->Arg(240)->Arg(480)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenCVResizeNearest)->Arg(240)->Arg(480)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Averages)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenCVMean)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExecTest)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
