// CGraphics2D: the process-wide owner of the OpenGL ES 1.x context of the 2D library.
// Scene coordinates: x right and y up from the bottom-left corner; depth -1.0 (farthest) to
// 10.0 (nearest) is visible.
#pragma once
#include <memory>

#include <Sparvo2D/Vectors.h>
#include "Plovix/Tessel/DebugMPI.h"

namespace Plovix {
namespace Tessel {
class TesselOpenGLConfig;
}
}  // namespace Plovix

class SPARVO2D_API CGraphics2D {
 public:
  // The one context owner, made on first use; cleanup deletes it.
  static CGraphics2D* Instance();

  // Makes the context and sets the fixed GL state; size maps onto the whole surface. The two
  // values go unchanged to the SDK's GL configuration object. A second call does nothing.
  bool init(tVect2 size, tColor clearColor, unsigned long first, unsigned long second);
  // Releases every draw list and cached texture, ends the context and deletes this
  // singleton; the next Instance() starts over uninitialised.
  void cleanup();
  // Starts a frame: clears colour and depth and resets the model-view matrix.
  void clearBuffer();
  // Presents the frame; false when EGL fails or there is no context.
  bool swapBuffer();
  // Whether GL lists the format among its compressed texture formats.
  bool IsSupportedCompressedTexFormat(int format);

  // Also written through by other classes of the library (module id 642).
  Plovix::Tessel::CDebugMPI mDebug;

 private:
  CGraphics2D();
  ~CGraphics2D();
  CGraphics2D(const CGraphics2D&) = delete;
  CGraphics2D& operator=(const CGraphics2D&) = delete;

  static CGraphics2D* mInstance;
  std::unique_ptr<Plovix::Tessel::TesselOpenGLConfig> mpConfig;
  int mNumCompressedFormats;
  std::unique_ptr<int[]> mpCompressedFormats;
};

// Prints one pending GL error with puts and returns true; false when none is pending.
SPARVO2D_API bool gl_checkError();
