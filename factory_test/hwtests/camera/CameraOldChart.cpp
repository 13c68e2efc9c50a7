// The older colour-chart layout: its own log ("_o"), rows 0 to 1198, exactly the expected
// horizontal edges, squares between h[5] and h[6]; it writes the result file itself.
#include "hwtests/camera/CameraTest.h"
#include "hwtests/camera/CameraTestTexts.h"

using namespace Plovix::Tessel;

// Times the old-chart run, then marks imageRow scaled into the display window: a row at half of
// kImageHeight lands at half of kWindowYHeight below kWindowYPos, drawn 5 pixels in from each side
// and 2 rows above and below.
void CCameraTest::ExecRGBTest_old(const char* imageName) {
  const unsigned long start = mProto.kernel.GetElapsedTimeAsMSecs();
  ExecRGBTest_OldColorChart(imageName);
  mProto.debug.DebugOut(kDbgLvlVerbose, "Image analysis process time: %d (mSec)\n",
                        static_cast<int>(mProto.kernel.GetElapsedTimeAsMSecs() - start));
  const int row = kWindowYPos + mCfg.orgb.imageRow * kWindowYHeight / kImageHeight;
  Highlight(kWindowXPos + 5, kWindowXPos + kWindowXWidth - 5, row - 2, row + 2, 0, 0, 0xFF);
}

void CCameraTest::ExecRGBTest_OldColorChart(const char* imageName) {
  for (tRGBTestResult& r : rgbTestResult_) r = tRGBTestResult{-1, -1, -1, -1, -1, -1, -1, -1, false};
  FILE* log = InitDataLog(imageName, "_o");
  // Unlike ExecTest, a missing log is still reported, as a failure.
  if (log == nullptr) {
    LogTestResult(false, "Unable to open unit log file!");
    return;
  }
  // A copy, so overriding the row range leaves mCfg unchanged.
  tEgdeDetectionPrm prm = mCfg.orgb;
  // The scan end is exclusive, so rows 0 to kImageHeight - 2 are searched whatever the
  // configuration says.
  prm.sRow = 0;
  prm.eRow = kImageHeight - 1;
  fprintf(log, "\nWidth, Height\n%lu, %lu\n", static_cast<unsigned long>(surf_RGB.width),
          static_cast<unsigned long>(surf_RGB.height));
  RecordColorLimits(log);
  char reason[96] = "";
  bool pass = false;
  bool averagesFailed = false;
  const unsigned long edgeBytes = sizeof(uint32_t) * CCameraTest::EdgeCapacity(prm.maxNumEdges);
  auto* magnitude = static_cast<int32_t*>(mMemory.Malloc(sizeof(int32_t) * kImageWidth));
  auto* magnitude2 = static_cast<int32_t*>(mMemory.Malloc(sizeof(int32_t) * kImageWidth));
  auto* vEdges = static_cast<uint32_t*>(mMemory.Malloc(edgeBytes));
  auto* hEdges = static_cast<uint32_t*>(mMemory.Malloc(edgeBytes));
  int vCount = 0, hCount = 0;
  if (!magnitude || !magnitude2 || !vEdges || !hEdges) {
    snprintf(reason, sizeof(reason), "%s", kErr_OutOfMemory);
  } else {
    LocateVerticalEdge_Sobel(prm, magnitude, vEdges, log, vCount, prm.imageRow);
    // The squares need seven vertical and seven horizontal edges.
    if (vCount != prm.expectedNumVEdges || vCount < 7) {
      snprintf(reason, sizeof(reason), "Found %d V-Edges .. expected: %d\n", vCount, prm.expectedNumVEdges);
    } else {
      bool located = true;
      // As in ExecRGBTest, each column overwrites hEdges and hCount, so only the last target's
      // column is checked.
      for (int t = 0; t < 3; ++t) {
        const uint32_t s = vEdges[2 * t + 1], e = vEdges[2 * t + 2];
        const int column = static_cast<int>(s + (e - s) / 2);
        if (LocateHorizontalEdge_Sobel(prm, column, magnitude2, hEdges, log, hCount) != 0) {
          snprintf(reason, sizeof(reason), "Can't locate H-Edges along column %d\n", column);
          located = false;
          break;
        }
        char line[64];
        snprintf(line, sizeof(line), "Found %d horizontal edges\n", hCount);
        WriteHeader(line, log);
        fputs("edgeRow, Magnitude\n", log);
        for (int i = 0; i < hCount; ++i)
          fprintf(log, "%lu, %d\n", static_cast<unsigned long>(hEdges[i]), magnitude2[hEdges[i]]);
      }
      if (located) {
        // Here more edges than expected also fail; ExecRGBTest accepts extra edges.
        if (hCount != prm.expectedNumHEdges || hCount < 7) {
          snprintf(reason, sizeof(reason), "Found %d H-Edges .. expected: %d\n", hCount, prm.expectedNumHEdges);
        } else {
          // k = 5 averages the rows between hEdges[5] and hEdges[6], hence the need for at least
          // seven horizontal edges.
          const int failed = ComputeAvr(surf_RGB.buffer, vEdges, hEdges, log, 5);
          // The table as the current chart writes it.
          fputs(kRGBDataLogHeader_0, log);
          for (int t = 0; t < 3; ++t) fputs(kRGBDataLogHeader_C, log);
          fputs("\n", log);
          fprintf(log, failed == 0 ? "%s, PASS, " : "%s, FAIL, ", imageName);
          for (int t = 0; t < 3; ++t) {
            const tRGBTestResult& r = rgbTestResult_[t];
            fprintf(log, "%d, %s, %d, %d, %d, %d, %d, %d, %d, %d, %s", t, kTargetColorName[t], r.sCol, r.eCol, r.sRow,
                    r.eRow, r.points, r.avrR, r.avrG, r.avrB, r.pass ? "PASS, " : "FAIL, ");
          }
          fputs("\n", log);
          pass = failed == 0;
          // Keeps the generic FAIL line from being written, since the table already records this
          // failure.
          averagesFailed = !pass;
          if (averagesFailed) snprintf(reason, sizeof(reason), "RGB Averages are out of range!");
        }
      }
    }
  }
  mMemory.Free(magnitude);
  mMemory.Free(magnitude2);
  mMemory.Free(vEdges);
  mMemory.Free(hEdges);
  if (!pass && !averagesFailed) {
    fputs(kHeaderSeparator, log);
    fputs(kRGBDataLogHeader_0, log);
    fprintf(log, "\n%s, FAIL -- %s\n", imageName, reason);
  }
  fclose(log);
  // The reason is passed only on failure; a pass sends an empty string.
  LogTestResult(pass, pass ? "" : reason);
}
