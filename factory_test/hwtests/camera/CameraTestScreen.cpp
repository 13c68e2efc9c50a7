// CCameraTest's screen: the texts, the verdict, the alignment markers and highlights drawn
// through a blit buffer on the overlay, the picture window layer and its reduced picture.
#include <SparvoBase/BlitBuffer.h>
#include "globals/Globals.h"
#include "hwtests/camera/CameraTest.h"
#include "util/Util.h"

using namespace Plovix::Tessel;

// Defaults, until the constructor picks the geometry for the screen size.
int kWindowXPos = 40, kWindowYPos = 63, kWindowXWidth = 240, kWindowYHeight = 180;

namespace {
const unsigned long kCameraTestScreenWhite = 0xFFFFFFFF, kCameraTestScreenInstruction = 0xFF44CC00,
                    kCameraTestScreenBlack = 0xFF000000;
const unsigned long kPassGreen = 0xFF00FF00, kFailRed = 0xFFFF0000;

// Arguments are in left, right, top, bottom order, and each value is cut to 16 bits.
tRect Rect(int left, int right, int top, int bottom) {
  return tRect{static_cast<int16_t>(left), static_cast<int16_t>(right), static_cast<int16_t>(top),
               static_cast<int16_t>(bottom)};
}
}  // namespace

void CCameraTest::DisplayScreen() {
  CUtil::MakeSolidColor(mProto.surface.width, mProto.surface.height, mProto.surface.pitch, mProto.surface.buffer,
                        kCameraTestScreenBlack, 0);
  const int h = mProto.LineHeight();
  auto line = [&](int n, const char* text, unsigned long colour) {
    int x = 0, y = n * h;
    mProto.font.SetFontColor(colour);
    mProto.font.DrawString(text, x, y, &mProto.surface);
  };
  if (CameraPresentTest()) {
    line(0, "Camera Video Test", kCameraTestScreenWhite);
    int next;
    if (gPlatformFamily == 2 || gPlatformFamily == 3) {
      line(1, "<Vol-up>   Capture & Analyze   --  <Left> Save Image\n", kCameraTestScreenWhite);
      line(2, "<Vol-Down> Resume View Finder \n", kCameraTestScreenWhite);
      line(3, "<Up>       Switch Camera\n", kCameraTestScreenWhite);
      next = 4;
    } else {
      line(1, "<A> Capture & Analyze   --  <Left> Save Image\n", kCameraTestScreenWhite);
      line(2, "<B> Resume View Finder \n", kCameraTestScreenWhite);
      next = 3;
    }
    line(next, "Press <Home> to return to Main Menu", kCameraTestScreenInstruction);
  } else {
    line(0, "NO CAMERA DETECTED!\n", kCameraTestScreenWhite);
    line(1, "Press <Home> to return to Main Menu", kCameraTestScreenInstruction);
  }
  mProto.Invalidate();
}

void CCameraTest::DisplayResult(bool pass) {
  mProto.font.LoadFont("Verdana.ttf", 80);
  // PASS starts 12 pixels in from the window's left edge and FAIL 30, drawn on the overlay above
  // the picture layers.
  int x = kWindowXPos + (pass ? 12 : 30), y = kWindowYPos + 3;
  mProto.font.SetFontColor(pass ? kPassGreen : kFailRed);
  mProto.font.DrawString(pass ? "PASS" : "FAIL", x, y, &mProto.surface);
  mProto.Invalidate();
}

void CCameraTest::ClearDisplay() { mProto.ClearDisplay(); }

// Blits the window area with colour 0,0,0,0, then draws eight green bars at 150, an L of 20 by 5
// at each corner, inset by the configured offsets. Example: a window at 40,63 with offsets 10,5
// puts the top-left horizontal bar at x 50..70, y 68..73.
void CCameraTest::DrawImageAlignmentMarkers() {
  CBlitBuffer overlay;
  overlay.setFromDisplayHandle(mProto.displayHandle);
  if (overlay.pixels == nullptr) return;
  const int X = kWindowXPos, Y = kWindowYPos, W = kWindowXWidth, H = kWindowYHeight;
  const int c = mCfg.markerColOffset, r = mCfg.markerRowOffset;
  overlay.blitRect(Rect(X, X + W, Y, Y + H), 0, 0, 0, 0, false);
  const tRect bars[] = {
      Rect(X + c, X + c + 20, Y + r, Y + r + 5),
      Rect(X + c, X + c + 5, Y + r, Y + r + 20),
      Rect(X + W - c - 20, X + W - c, Y + r, Y + r + 5),
      Rect(X + W - c - 5, X + W - c, Y + r, Y + r + 20),
      Rect(X + c, X + c + 20, Y + H - r - 5, Y + H - r),
      Rect(X + c, X + c + 5, Y + H - r - 20, Y + H - r),
      Rect(X + W - c - 20, X + W - c, Y + H - r - 5, Y + H - r),
      Rect(X + W - c - 5, X + W - c, Y + H - r - 20, Y + H - r),
  };
  for (const tRect& bar : bars) overlay.blitRect(bar, 0, 255, 0, 150, false);
  mProto.Invalidate();
}

// Blanks the 24-character text area, clears the pass flag, restarts the viewfinder and redraws the
// markers, whose first blit also covers the verdict inside the window.
void CCameraTest::Resume() {
  int x = kWindowXPos + 40, y = kWindowYPos + 15;
  mProto.font.DrawString("                        ", x, y, &mProto.surface);
  mTestPassed = false;
  CameraResume();
  DrawImageAlignmentMarkers();
  mProto.debug.DebugOut(kDbgLvlVerbose, "Camera Resume Exit\n");
}

void CCameraTest::Highlight(int sCol, int eCol, int sRow, int eRow, unsigned char r, unsigned char g, unsigned char b) {
  mProto.debug.DebugOut(kDbgLvlVerbose, "Highlight: sCol %d, eCol %d, sRow %d, eRow %d\n", sCol, eCol, sRow, eRow);
  CBlitBuffer overlay;
  overlay.setFromDisplayHandle(mProto.displayHandle);
  // Left and top are not limited by the blit: keep them on the overlay.
  if (overlay.pixels == nullptr || sCol < 0 || sRow < 0) return;
  overlay.blitRect(Rect(sCol, eCol, sRow, eRow), r, g, b, 100, false);
  mProto.Invalidate();
}

int CCameraTest::ScaleCol(int& x) {
  // Maps a picture column into the window and writes the result back through x. With reload_ the
  // step is a whole divisor: 1600/240 = 6, so column 1200 becomes 200. Otherwise 1200 * 240 / 1600
  // = 180. The scaled value is held to the window width before the window X is added.
  int scaled = reload_ ? x / (kImageWidth / kWindowXWidth) : x * kWindowXWidth / kImageWidth;
  if (scaled > kWindowXWidth) scaled = kWindowXWidth;
  x = kWindowXPos + scaled;
  return x;
}

int CCameraTest::ScaleRow(int& y) {
  // Same as ScaleCol for rows but without the clamp: 1200/180 = 6, so row 600 gives 100 with
  // reload_ and 90 otherwise.
  const int scaled = reload_ ? y / (kImageHeight / kWindowYHeight) : y * kWindowYHeight / kImageHeight;
  y = kWindowYPos + scaled;
  return y;
}

// Draws a band five rows tall, row-2 to row+2, in window coordinates. colour is split as red in
// bits 16..23, green in 8..15 and blue in 0..7; higher bits are ignored.
void CCameraTest::HighlightToScale(int sCol, int eCol, int row, unsigned long colour) {
  ScaleCol(sCol);
  ScaleCol(eCol);
  ScaleRow(row);
  Highlight(sCol, eCol, row - 2, row + 2, (colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF);
}

void CCameraTest::HighlightToScale(int sCol, int eCol, int sRow, int eRow, unsigned long colour) {
  ScaleCol(sCol);
  ScaleCol(eCol);
  ScaleRow(sRow);
  ScaleRow(eRow);
  Highlight(sCol, eCol, sRow, eRow, (colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF);
}

void CCameraTest::ClearHighlight() {
  CBlitBuffer overlay;
  overlay.setFromDisplayHandle(mProto.displayHandle);
  // Covers the whole 480 x 272 overlay with colour 255,255,255 and a fourth value of 0.
  if (overlay.pixels != nullptr) overlay.blitRect(Rect(0, 480, 0, 272), 255, 255, 255, 0, false);
}

bool CCameraTest::RegisterRGBImageLayer() {
  // The flag makes repeated register and unregister calls do nothing; it is set only after the
  // window has been placed.
  if (mRgbWinRegistered) return true;
  mProto.display.Register(disp_RGB_win, kWindowXPos, kWindowYPos, kDisplayOnLayer1, 0);
  const tErrType placed =
      mProto.display.SetWindowPosition(disp_RGB_win, kWindowXPos, kWindowYPos, kWindowXWidth, kWindowYHeight, 1);
  if (placed != kNoErr) {
    mProto.debug.DebugOut(kDbgLvlCritical, "Error! SetWindowPosition (disp_RGB_win) returned %d\n", placed);
    return false;
  }
  mRgbWinRegistered = true;
  return true;
}

void CCameraTest::UnRegisterRGBImageLayer() {
  if (!mRgbWinRegistered) return;
  mProto.display.UnRegister(disp_RGB_win, 0);
  mRgbWinRegistered = false;
}

// Takes every xStep-th pixel of every yStep-th row using whole steps: 1600 x 1200 into 240 x 180
// gives steps of 6 and 6. Rows are addressed by width * bpp, not by pitch, and the last argument
// is not used. Returns false for null buffers or sizes of zero or less.
bool CCameraTest::ResizeNearestNeighbor(const tVideoSurf& src, tVideoSurf& dst, int bpp, bool) {
  if (src.buffer == nullptr || dst.buffer == nullptr || src.width <= 0 || src.height <= 0 || dst.width <= 0 ||
      dst.height <= 0 || bpp <= 0)
    return false;
  const unsigned xStep = static_cast<unsigned>(src.width) / dst.width;
  const unsigned yStep = static_cast<unsigned>(src.height) / dst.height;
  for (int y = 0; y < dst.height; ++y) {
    const unsigned char* srcRow = src.buffer + static_cast<size_t>(y * yStep) * src.width * bpp;
    unsigned char* dstRow = dst.buffer + static_cast<size_t>(y) * dst.width * bpp;
    if (bpp == 3) {  // the picture's own format, without the inner loop
      const unsigned char* s = srcRow;
      for (int x = 0; x < dst.width; ++x, s += xStep * 3, dstRow += 3) {
        dstRow[0] = s[0];
        dstRow[1] = s[1];
        dstRow[2] = s[2];
      }
      continue;
    }
    for (int x = 0; x < dst.width; ++x) {
      const unsigned char* s = srcRow + static_cast<size_t>(x * xStep) * bpp;
      for (int b = 0; b < bpp; ++b) dstRow[x * bpp + b] = s[b];
    }
  }
  return true;
}
