// Full-screen display surfaces as a flip chain for titles that draw in software: up to two
// 320x240 ARGB8888 surfaces; a title draws into the one not shown and swaps.
#pragma once
#include <SparvoBase/SparvoBaseExport.h>
#include "Plovix/Tessel/DisplayMPI.h"

class SPARVOBASE_API C2DBufferManager {
 public:
  // The one manager, made on the first call and kept for the process.
  static C2DBufferManager* Instance();
  ~C2DBufferManager();

  // min(count, 2) surfaces, opaque white; 0 on success, 1 on failure (reported).
  int init2D(Plovix::Tessel::tDisplayZOrder order, int count);
  // The surface to draw the next frame into; null without surfaces.
  Plovix::Tessel::tDisplayHandle getNextHandle();
  // Shows the next surface (registered with the display on first use).
  void swapBuffers();
  // Releases every surface; 0 on success, 1 on failure (reported).
  int cleanup2D();

 private:
  C2DBufferManager();
  C2DBufferManager(const C2DBufferManager&) = delete;
  C2DBufferManager& operator=(const C2DBufferManager&) = delete;

  Plovix::Tessel::tDisplayZOrder mOrder;
  int mBufferCount;
  int mCurrent;
  Plovix::Tessel::tDisplayHandle mHandles[2];
  bool mRegistered[2];
};
