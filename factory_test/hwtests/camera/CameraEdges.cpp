// The camera test's edge searches: a 3 x 3 Sobel operator on v = byte 2 + 2 x byte 1 along a
// picture row (vertical edges) or column (horizontal edges), peaks above a threshold kept one
// per search window; one log line a scanned pixel. And the resolution test of one region.
#include <cstdlib>

#include "hwtests/camera/CameraLogLines.h"
#include "hwtests/camera/CameraTest.h"
#include "hwtests/camera/CameraTestTexts.h"

using namespace Plovix::Tessel;

// Both kernels are stored row by row in the order Sobel's loops use, dy outer and dx inner. gx
// weighs left against right, so it responds to vertical edges; gy weighs the row above against the
// row below, so it responds to horizontal edges.
const int gx[9] = {-1, 0, 1, -2, 0, 2, -1, 0, 1};
const int gy[9] = {1, 2, 1, 0, 0, 0, -1, -2, -1};

namespace {
struct Picture {
  const unsigned char* pixels;
  int width;
  int height;
  // Each pixel is 3 bytes and rows are width × 3 bytes apart, with no padding assumed.
  const unsigned char* At(int x, int y) const { return pixels + (static_cast<size_t>(y) * width + x) * 3; }
  // For example, bytes (10, 50, 200) give 200 + 2 × 50 = 300; the range is 0 to 765.
  int V(int x, int y) const {
    const unsigned char* p = At(x, y);
    return p[2] + 2 * p[1];
  }
};

struct Gradient {
  int gradX = 0, gradY = 0, grad = 0;
};

// Both gradients at an inner pixel (all eight neighbours inside the picture).
Gradient Sobel(const Picture& pic, int x, int y) {
  Gradient g;
  int k = 0;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx, ++k) {
      const int v = pic.V(x + dx, y + dy);
      g.gradX += gx[k] * v;
      g.gradY += gy[k] * v;
    }
  // Only the combined grad is capped. gradX and gradY stay uncapped, and the searches store their
  // absolute values as the magnitude.
  g.grad = abs(g.gradX) + abs(g.gradY);
  if (g.grad > 767) g.grad = 767;
  return g;
}

// The peak rules shared by both searches.
struct PeakSearch {
  const tEgdeDetectionPrm& prm;
  int threshold;
  const int32_t* magnitude;
  uint32_t* edges;
  int& count;
  bool window = false;
  int k = 0;

  // Takes the pixels in ascending order. Example with range 3: a value above the threshold at p =
  // 100 becomes an edge, and pixels 101 to 103 may move it to a stronger one, after which the
  // window closes. A new edge then has to lie more than 3 past the stored peak.
  void Step(uint32_t p) {
    // The count never exceeds maxNumEdges; further peaks are ignored.
    if (count >= prm.maxNumEdges) return;
    const int m = magnitude[p];
    if (m > threshold) {
      if (window) {
        // The comparison is strict, so of two equal peaks the earlier one stays.
        if (m > magnitude[edges[count - 1]]) edges[count - 1] = p;
        ++k;
        window = prm.edgePeakSearchRange >= k;
      } else if (count == 0 || p > edges[count - 1] + static_cast<uint32_t>(prm.edgePeakSearchRange)) {
        edges[count++] = p;
        k = 1;
        window = prm.edgePeakSearchRange >= 1;
      }
    } else if (window) {
      ++k;
      window = prm.edgePeakSearchRange >= k;
    }
  }
};

// Start and (exclusive) end of a scan: a 16-bit index from the first value, the end never
// beyond the picture.
void ScanBounds(int first, int end, int size, uint32_t& from, uint32_t& to) {
  // first keeps only its low 16 bits, so for example -1 becomes 65535.
  from = static_cast<uint16_t>(first);
  // A negative end gives 0, so nothing is scanned.
  to = end < 0 ? 0 : static_cast<uint32_t>(end);
  if (to > static_cast<uint32_t>(size)) to = static_cast<uint32_t>(size);
}
}  // namespace

// Resets count, logs the parameters, then for each column in [sCol, eCol) along row stores |gradX|
// in magnitude, logs one line and feeds the peak search; finally it lists the edges found.
void CCameraTest::LocateVerticalEdge_Sobel(const tEgdeDetectionPrm& prm, int32_t* magnitude, uint32_t* edges,
                                           FILE* file, int& count, int row) {
  count = 0;
  fprintf(file, "\nTest Parameters:\n");
  fprintf(file, "Vertical Edges\n");
  fprintf(file, "%s, %s, %s, %s, %s\n", "_VEdgePeakThreshold", "_HEdgePeakThreshold", "_EdgePeakSearchRange_Pixels",
          "_ExpectedNumVEdges", "_ExpectedNumHEdges");
  fprintf(file, "%d, %d, %d, %d, %d\n\n", prm.vEdgePeakThreshold, prm.hEdgePeakThreshold, prm.edgePeakSearchRange,
          prm.expectedNumVEdges, prm.expectedNumHEdges);
  fprintf(file, "Row: %d\n", row);
  fprintf(file, "ColIndex, red, green, blue, rgbT, rgbC, rgbB, abs(gradX), gradX, gradY, grad\n");
  const Picture pic{surf_RGB.buffer, surf_RGB.width, surf_RGB.height};
  PeakSearch peaks{prm, prm.vEdgePeakThreshold, magnitude, edges, count};
  uint32_t from, to;
  ScanBounds(prm.sCol, prm.eCol, pic.width, from, to);
  // A row outside the picture has nothing to scan.
  if (row < 0 || row >= pic.height || pic.pixels == nullptr) to = 0;
  CameraLogLines lines(file);
  for (uint32_t x = from; x < to; ++x) {
    const int xi = static_cast<int>(x);
    // Border pixels keep a zero gradient and -1 in the logged colour columns, but they still reach
    // Step with magnitude 0.
    const bool border = row == 0 || row == pic.height - 1 || xi == 0 || xi == pic.width - 1;
    Gradient g;
    int red = -1, green = -1, blue = -1, top = -1, bottom = -1;
    if (!border) {
      g = Sobel(pic, xi, row);
      const unsigned char* c = pic.At(xi, row);
      red = swapRGB_ ? c[0] : c[2];
      green = c[1];
      blue = swapRGB_ ? c[2] : c[0];
      const unsigned char* a = pic.At(xi, row - 1);
      // The rgbT column is the plain byte sum of the pixel above, while rgbB is the weighted V of
      // the pixel below.
      top = a[0] + a[1] + a[2];
      bottom = pic.V(xi, row + 1);
    }
    // The array is indexed by absolute column, so it must hold entries up to to - 1.
    magnitude[x] = abs(g.gradX);
    lines.Write({xi, red, green, blue, top, pic.V(xi, row), bottom, abs(g.gradX), g.gradX, g.gradY, g.grad});
    peaks.Step(x);
  }
  // Flushed before the fprintf calls below so the log keeps its order.
  lines.Flush();
  char line[64];
  snprintf(line, sizeof(line), "Found %d vertical edges\n", count);
  WriteHeader(line, file);
  fprintf(file, "edgeCol, Magnitude\n");
  for (int i = 0; i < count; ++i) fprintf(file, "%lu, %d\n", static_cast<unsigned long>(edges[i]), magnitude[edges[i]]);
}

// Scans rows in [sRow, eRow) along one column, storing |gradY| by row. It does not list the edges;
// the caller does.
int CCameraTest::LocateHorizontalEdge_Sobel(const tEgdeDetectionPrm& prm, int column, int32_t* magnitude,
                                            uint32_t* edges, FILE* file, int& count) {
  count = 0;
  fputs(kHeaderSeparator, file);
  fprintf(file, "Column: %d\n", column);
  const Picture pic{surf_RGB.buffer, surf_RGB.width, surf_RGB.height};
  // The Sobel operator needs a neighbour on both sides, so column must be between 1 and width - 2.
  // Otherwise it returns 258, which callers treat as failure like any nonzero value.
  if (column <= 0 || column >= pic.width - 1) {
    fprintf(file, "Error! sCol = %d\n", column);
    fputs(kHeaderSeparator, file);
    mProto.debug.DebugOut(kDbgLvlCritical, "Error! sCol = %d\n", column);
    mProto.debug.DebugOut(kDbgLvlCritical, "%s", kHeaderSeparator);
    return 258;
  }
  fprintf(file, "Horizontal Edges\n");
  fprintf(file, "RowIndex, red, green, blue, rgbT, rgbC, rgbB, abs(grady), gradX, gradY, grad\n");
  PeakSearch peaks{prm, prm.hEdgePeakThreshold, magnitude, edges, count};
  uint32_t from, to;
  ScanBounds(prm.sRow, prm.eRow, pic.height, from, to);
  if (pic.pixels == nullptr) to = 0;
  CameraLogLines lines(file);
  for (uint32_t y = from; y < to; ++y) {
    const int yi = static_cast<int>(y);
    // Only the top and bottom rows are borders here, because the column has already been checked
    // to be inner.
    const bool border = yi == 0 || yi == pic.height - 1;
    Gradient g;
    int red = -1, green = -1, blue = -1, top = -1, bottom = -1;
    if (!border) {
      g = Sobel(pic, column, yi);
      const unsigned char* c = pic.At(column, yi);
      red = swapRGB_ ? c[0] : c[2];
      green = c[1];
      blue = swapRGB_ ? c[2] : c[0];
      top = pic.V(column, yi - 1);
      bottom = pic.V(column, yi + 1);
    }
    magnitude[y] = abs(g.gradY);
    lines.Write({yi, red, green, blue, top, pic.V(column, yi), bottom, abs(g.gradY), g.gradX, g.gradY, g.grad});
    peaks.Step(y);
  }
  lines.Flush();
  return 0;
}

// Checks vertical edges only; it passes when the count found equals expectedNumVEdges exactly.
bool CCameraTest::ExecResolutionTest(const char*, FILE* file, const tEgdeDetectionPrm& region, int lineNumber) {
  fprintf(file, "\nResolution Test -- Line #: %d\n", lineNumber);
  const unsigned long edgeBytes = sizeof(uint32_t) * CCameraTest::EdgeCapacity(region.maxNumEdges);
  auto* magnitude = static_cast<int32_t*>(mMemory.Malloc(sizeof(int32_t) * kImageWidth));
  auto* magnitude2 = static_cast<int32_t*>(mMemory.Malloc(sizeof(int32_t) * kImageWidth));
  auto* edges = static_cast<uint32_t*>(mMemory.Malloc(edgeBytes));
  auto* edges2 = static_cast<uint32_t*>(mMemory.Malloc(edgeBytes));
  bool pass = false;
  char reason[96];
  // This reason is the one reported if the allocations fail, because the search then never runs.
  snprintf(reason, sizeof(reason), "%s", kErr_OutOfMemory);
  if (magnitude != nullptr && magnitude2 != nullptr && edges != nullptr && edges2 != nullptr) {
    int count = 0;
    LocateVerticalEdge_Sobel(region, magnitude, edges, file, count, region.imageRow);
    pass = count == region.expectedNumVEdges;
    if (!pass) snprintf(reason, sizeof(reason), "Found %d V-Edges .. expected: %d\n", count, region.expectedNumVEdges);
  }
  mMemory.Free(magnitude);
  mMemory.Free(magnitude2);
  mMemory.Free(edges);
  mMemory.Free(edges2);
  fputs(kHeaderSeparator, file);
  if (pass) {
    fprintf(file, "Resolution Test Result -- Line #: %d *** PASS ***\n", lineNumber);
  } else {
    fputs(reason, file);
    fprintf(file, "Resolution Test Result -- Line #: %d *** FAIL ***\n", lineNumber);
  }
  fputs(kHeaderSeparator, file);
  return pass;
}
