// The camera test's analysis run: the colour chart (three squares bounded by the edges found,
// their averages against the configured limits), then the resolution regions; the log, the
// verdict, the result file and the highlights. Also the older chart layout nothing selects.
#include <cstdlib>

#include "hwtests/camera/CameraTest.h"
#include "hwtests/camera/CameraTestTexts.h"

using namespace Plovix::Tessel;

const char kAppVersion[] = "Mfg Camera Test V 6.04 --- 9/4/2011";
const char kTestResultFile[] = "/tmp/CamerAppResult.txt";
const char kCriticalSeparator[] = "**********************************************\n";
const char kHeaderSeparator[] = "==============================================\n";
const char kErr_OutOfMemory[] = "Out of memory!";
const char kRGBDataLogHeader_0[] = "Image, Result_All, ";
const char kRGBDataLogHeader_C[] = "Target#, Color, sCol, eCol, sRow, eRow, #points, avrR, avrG, avrB, Result, ";
// Names of targets 0 to 2 as the log and the result table print them; the index is the same one
// used for rgbTestResult_ and for the first index of colorLimits_.
const char* const kTargetColorName[3] = {"Blue", "Green", "Red"};
// Channel labels in the order R, G, B, which is also the order of the second index of colorLimits_
// and of the averages that ComputeAvr checks.
const char* const kContentColorName[3] = {"R", "G", "B"};

// When true, byte 0 of a pixel is read as red and byte 2 as blue; when false the two are
// exchanged. This applies to the chart averages here and to the colour columns the edge searches
// log.
bool swapRGB_ = true;
bool reload_ = false;
// Indexed [target][channel][min, nominal, max]. ComputeAvr tests only index 0 and index 2; the
// nominal value is only written to the log by RecordColorLimits.
int colorLimits_[3][3][3];
// One result per chart target, reset before each run and then filled in by ComputeAvr.
tRGBTestResult rgbTestResult_[3];

namespace {
void ResetResults() {
  // Every number is set to -1 and pass to false, so a target that ComputeAvr never reaches appears
  // in the table with -1 values and FAIL.
  for (tRGBTestResult& r : rgbTestResult_) r = tRGBTestResult{-1, -1, -1, -1, -1, -1, -1, -1, false};
}

// The working arrays of a colour-chart search, freed together.
struct ChartArrays {
  CKernelMPI& memory;
  int32_t* magnitude = nullptr;
  int32_t* magnitude2 = nullptr;
  uint32_t* vEdges = nullptr;
  uint32_t* hEdges = nullptr;
  // Any of the four allocations may fail without throwing, so callers test ok() before using the
  // arrays. The destructor frees all four on every return path of ExecRGBTest, including its early
  // returns.
  ChartArrays(CKernelMPI& m, int maxEdges) : memory(m) {
    const unsigned long edgeBytes = sizeof(uint32_t) * CCameraTest::EdgeCapacity(maxEdges);
    magnitude = static_cast<int32_t*>(memory.Malloc(sizeof(int32_t) * CCameraTest::kImageWidth));
    magnitude2 = static_cast<int32_t*>(memory.Malloc(sizeof(int32_t) * CCameraTest::kImageWidth));
    vEdges = static_cast<uint32_t*>(memory.Malloc(edgeBytes));
    hEdges = static_cast<uint32_t*>(memory.Malloc(edgeBytes));
  }
  ~ChartArrays() {
    memory.Free(magnitude);
    memory.Free(magnitude2);
    memory.Free(vEdges);
    memory.Free(hEdges);
  }
  bool ok() const { return magnitude && magnitude2 && vEdges && hEdges; }
};

// Writes the RGB table: one header row with the per-target columns repeated three times, then a
// data row with the image name, the overall verdict, and for each target its number, name, bounds,
// point count, averages and verdict.
void WriteResultTable(FILE* file, const char* imageName, bool pass) {
  fputs(kRGBDataLogHeader_0, file);
  for (int t = 0; t < 3; ++t) fputs(kRGBDataLogHeader_C, file);
  fputs("\n", file);
  fprintf(file, pass ? "%s, PASS, " : "%s, FAIL, ", imageName);
  for (int t = 0; t < 3; ++t) {
    const tRGBTestResult& r = rgbTestResult_[t];
    fprintf(file, "%d, %s, ", t, kTargetColorName[t]);
    fprintf(file, "%d, %d, %d, %d, ", r.sCol, r.eCol, r.sRow, r.eRow);
    fprintf(file, "%d, %d, %d, %d, ", r.points, r.avrR, r.avrG, r.avrB);
    fputs(r.pass ? "PASS, " : "FAIL, ", file);
  }
  fputs("\n", file);
}

// One target's bounds from two edges: 20 % of their distance in from each.
void Inset(uint32_t s, uint32_t e, int& first, int& end) {
  // Truncates toward zero. For example, s = 100 and e = 200 give d = 20, first = 120 and end =
  // 180, while s = 100 and e = 107 give d = 1. The edges come from ascending scans, so e >= s.
  const int d = static_cast<int>(static_cast<double>(e - s) * 0.2);
  first = static_cast<int>(s) + d;
  end = static_cast<int>(e) - d;
}
}  // namespace

// Runs the colour chart first and then every region. Once the verdict is false, later regions are
// not tested or logged, but they are still highlighted. With the chart disabled and no regions,
// the verdict stays true.
void CCameraTest::ExecTest(const char* imageName) {
  const unsigned long start = mProto.kernel.GetElapsedTimeAsMSecs();
  ResetResults();
  // The "_n" suffix separates this log from the older chart's "_o" log.
  FILE* log = InitDataLog(imageName, "_n");
  // Without a log the run ends here, and LogTestResult is never called.
  if (log == nullptr) {
    mProto.debug.DebugOut(kDbgLvlCritical, "[%s] Error! Can't open log file! ... terminating test\n", "CCameraTest");
    return;
  }
  fprintf(log, "\nTest Parameters:\n");
  fprintf(log, "\nWidth, Height\n%lu, %lu\n", static_cast<unsigned long>(surf_RGB.width),
          static_cast<unsigned long>(surf_RGB.height));
  bool verdict = true;
  // A chart maxNumEdges of 0 turns the colour test off.
  if (mCfg.rgb.maxNumEdges != 0) {
    verdict = ExecRGBTest(imageName, log, mCfg.rgb);
    // Marks the scanned row across the full image width.
    HighlightToScale(0, kImageWidth, mCfg.rgb.imageRow, 0x0000FF);
  }
  fputs(kHeaderSeparator, log);
  for (int i = 0; mRegions != nullptr && i < mRegionCount; ++i) {
    if (mRegions[i].maxNumEdges == 0) continue;
    // The && evaluation order means that after the first failure ExecResolutionTest is no longer
    // called at all.
    if (verdict) verdict = ExecResolutionTest(imageName, log, mRegions[i], i);
    HighlightToScale(mRegions[i].sCol, mRegions[i].eCol, mRegions[i].imageRow, 0x0000FF);
  }
  fputs(kHeaderSeparator, log);
  fputs(verdict ? "*** Camera Test PASSED ***\n" : "*** Camera Test FAILED ***\n", log);
  fputs(kHeaderSeparator, log);
  fclose(log);
  LogTestResult(verdict, "");
  mProto.debug.DebugOut(kDbgLvlVerbose, "Image analysis process time: %d (mSec)\n",
                        static_cast<int>(mProto.kernel.GetElapsedTimeAsMSecs() - start));
}

// For each target, writes one block with R, G and B rows of min, nominal and max.
void CCameraTest::RecordColorLimits(FILE* file) {
  fputs("RGB Limits\n", file);
  for (int t = 0; t < 3; ++t) {
    fprintf(file, "Target Color: %s\n", kTargetColorName[t]);
    fputs("Color, Min, Nom, Max\n", file);
    for (int c = 0; c < 3; ++c) {
      fputs(kContentColorName[c], file);
      for (int l = 0; l < 3; ++l) fprintf(file, ", %d", colorLimits_[t][c][l]);
      fputs("\n", file);
    }
  }
}

bool CCameraTest::ExecRGBTest(const char* imageName, FILE* file, const tEgdeDetectionPrm& prm) {
  RecordColorLimits(file);
  // Every failure path that reaches the common FAIL line below fills this in first; success and
  // average failures return early.
  char reason[96];
  ChartArrays a(mMemory, prm.maxNumEdges);
  int vCount = 0, hCount = 0;
  if (!a.ok()) {
    snprintf(reason, sizeof(reason), "%s", kErr_OutOfMemory);
  } else {
    LocateVerticalEdge_Sobel(prm, a.magnitude, a.vEdges, file, vCount, prm.imageRow);
    // Fewer than seven edges leave no squares to read (the configuration requires seven).
    if (vCount != prm.expectedNumVEdges || vCount < 7) {
      snprintf(reason, sizeof(reason), "Found %d V-Edges .. expected: %d\n", vCount, prm.expectedNumVEdges);
    } else {
      bool located = true;
      for (int t = 0; t < 3 && located; ++t) {
        // Target t lies between vEdges[2t+1] and vEdges[2t+2], so t = 0 uses edges 1 and 2 and t =
        // 2 uses edges 5 and 6, while edge 0 is not used. The search column is the midpoint, for
        // example s = 300 and e = 500 give 400.
        const uint32_t s = a.vEdges[2 * t + 1], e = a.vEdges[2 * t + 2];
        const int column = static_cast<int>(s + (e - s) / 2);
        // Each pass overwrites hEdges, hCount and magnitude2, so only the edges found along the
        // last target's column reach the count check and ComputeAvr.
        if (LocateHorizontalEdge_Sobel(prm, column, a.magnitude2, a.hEdges, file, hCount) != 0) {
          snprintf(reason, sizeof(reason), "Can't locate H-Edges along column %d\n", column);
          located = false;
          break;
        }
        char line[64];
        snprintf(line, sizeof(line), "Found %d horizontal edges\n", hCount);
        WriteHeader(line, file);
        fputs("edgeRow, Magnitude\n", file);
        for (int i = 0; i < hCount; ++i)
          fprintf(file, "%lu, %d\n", static_cast<unsigned long>(a.hEdges[i]), a.magnitude2[a.hEdges[i]]);
      }
      if (located) {
        // h[2] and h[3] must have been found (more edges than expected pass).
        if (hCount < prm.expectedNumHEdges || hCount < 4) {
          snprintf(reason, sizeof(reason), "Found %d H-Edges .. expected: %d\n", hCount, prm.expectedNumHEdges);
        } else {
          // k = 2 takes the rows between hEdges[2] and hEdges[3]; the result is the number of
          // failed targets, from 0 to 3.
          const int failed = ComputeAvr(surf_RGB.buffer, a.vEdges, a.hEdges, file, 2);
          // The table is written both on pass and when the averages fail.
          WriteResultTable(file, imageName, failed == 0);
          if (failed != 0) {
            mProto.debug.DebugOut(kDbgLvlCritical, "%s", "RGB Averages are out of range!");
            return false;
          }
          return true;
        }
      }
    }
  }
  // Reached only for the out-of-memory case and edge-count or column failures, each of which set
  // reason.
  fputs(kHeaderSeparator, file);
  fputs(kRGBDataLogHeader_0, file);
  fprintf(file, "\n%s, FAIL -- %s\n", imageName, reason);
  return false;
}

// All three targets share one row span inset from hEdges[k] and hEdges[k+1], while each target
// gets its own column span inset from its pair of vertical edges.
int CCameraTest::ComputeAvr(const unsigned char* picture, const uint32_t* vEdges, const uint32_t* hEdges, FILE* file,
                            int k) {
  fputs(kHeaderSeparator, file);
  int sRow, eRow;
  Inset(hEdges[k], hEdges[k + 1], sRow, eRow);
  int failed = 0;
  for (int t = 0; t < 3; ++t) {
    int sCol, eCol;
    Inset(vEdges[2 * t + 1], vEdges[2 * t + 2], sCol, eCol);
    rgbTestResult_[t].sCol = sCol;
    rgbTestResult_[t].eCol = eCol;
    rgbTestResult_[t].sRow = sRow;
    rgbTestResult_[t].eRow = eRow;
    failed += ComputeAvr(picture, sCol, eCol, sRow, eRow, t, file);
  }
  return failed;
}

int CCameraTest::ComputeAvr(const unsigned char* picture, int sCol, int eCol, int sRow, int eRow, int t, FILE* file) {
  // A target index outside 0 to 2 counts as a failure and leaves rgbTestResult_ untouched.
  if (t < 0 || t > 2) return 1;
  tRGBTestResult& r = rgbTestResult_[t];
  bool pass = false;
  // Bounds off the picture (or crossed) measure nothing and fail the target.
  if (picture != nullptr && sCol >= 0 && sRow >= 0 && sCol <= eCol && sRow <= eRow && eCol < kImageWidth &&
      eRow < kImageHeight) {
    unsigned long sum[3] = {0, 0, 0};
    for (int y = sRow; y <= eRow; ++y) {
      // Rows are kImagePitch bytes apart and pixels 3 bytes wide.
      const unsigned char* p = picture + static_cast<size_t>(y) * kImagePitch + static_cast<size_t>(sCol) * 3;
      for (int x = sCol; x <= eCol; ++x, p += 3) {
        sum[0] += p[0];
        sum[1] += p[1];
        sum[2] += p[2];
      }
    }
    // The bounds are inclusive, so rows 120 to 180 by columns 120 to 180 give 61 × 61 = 3721
    // points.
    const unsigned long points = static_cast<unsigned long>(eRow - sRow + 1) * (eCol - sCol + 1);
    r.points = static_cast<int32_t>(points);
    // With swapRGB_ true, byte 0 becomes red and byte 2 blue; with it false, the two are
    // exchanged.
    r.avrR = static_cast<int32_t>((swapRGB_ ? sum[0] : sum[2]) / points);
    r.avrG = static_cast<int32_t>(sum[1] / points);
    r.avrB = static_cast<int32_t>((swapRGB_ ? sum[2] : sum[0]) / points);
    const int avr[3] = {r.avrR, r.avrG, r.avrB};
    pass = true;
    for (int c = 0; c < 3; ++c)
      if (avr[c] < colorLimits_[t][c][0] || avr[c] > colorLimits_[t][c][2]) pass = false;
    // Only measured targets get the white highlight.
    HighlightToScale(sCol, eCol, sRow, eRow, 0xFFFFFF);
  }
  r.pass = pass;
  mProto.debug.DebugOut(
      kDbgLvlCritical,
      pass ? "%s *** RGB Test for target# %d PASSED ***\n" : "%s *** RGB Test for target# %d FAILED ***\n",
      "[CCameraTest]", t);
  (void)file;
  return pass ? 0 : 1;
}

// Splits one picture row at the given edges into count + 1 segments and logs each segment's point
// count and byte averages; a pixel exactly on an edge belongs to no segment.
int CCameraTest::ComputeAvr(const unsigned char* picture, int row, const uint32_t* edges, int count, FILE* file) {
  // Bad input returns 1 without writing anything to the log.
  if (picture == nullptr || row < 0 || row >= kImageHeight || count < 0 || (count > 0 && edges == nullptr)) return 1;
  const int segments = count + 1;
  auto* points = static_cast<unsigned long*>(mMemory.Malloc(sizeof(unsigned long) * segments));
  auto* sum0 = static_cast<unsigned long*>(mMemory.Malloc(sizeof(unsigned long) * segments));
  auto* sum1 = static_cast<unsigned long*>(mMemory.Malloc(sizeof(unsigned long) * segments));
  auto* sum2 = static_cast<unsigned long*>(mMemory.Malloc(sizeof(unsigned long) * segments));
  int result = 0;
  if (!points || !sum0 || !sum1 || !sum2) {
    fputs("Error! Unable to allocate space for the data buffers!\n", file);
    result = 1;
  } else {
    // The sums start from zero here, and nothing else clears them.
    for (int s = 0; s < segments; ++s) points[s] = sum0[s] = sum1[s] = sum2[s] = 0;
    const unsigned char* line = picture + static_cast<size_t>(row) * kImagePitch;
    int segment = 0;
    for (int x = 0; x < kImageWidth; ++x) {
      while (segment<count&& static_cast<uint32_t>(x)> edges[segment]) ++segment;
      // The last column is always counted in the final segment, even when it is itself an edge.
      if (x == kImageWidth - 1)
        segment = count;
      else if (segment < count && static_cast<uint32_t>(x) == edges[segment])
        continue;
      points[segment]++;
      sum0[segment] += line[x * 3];
      sum1[segment] += line[x * 3 + 1];
      sum2[segment] += line[x * 3 + 2];
    }
    fputs("Region, # Points, avrR, avrG, avrB\n", file);
    for (int s = 0; s < segments; ++s) {
      // An empty segment, such as one between two adjacent edges, prints NAN instead of dividing
      // by zero.
      if (points[s] == 0)
        fprintf(file, "%d, %lu, NAN, NAN, NAN\n", s, points[s]);
      else
        fprintf(file, "%d, %lu, %lu, %lu, %lu\n", s, points[s], sum2[s] / points[s], sum1[s] / points[s],
                sum0[s] / points[s]);
    }
  }
  // Freed on both the error path and the normal path.
  mMemory.Free(points);
  mMemory.Free(sum0);
  mMemory.Free(sum1);
  mMemory.Free(sum2);
  return result;
}
