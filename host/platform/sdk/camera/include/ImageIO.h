// CImageIO: the image library the camera test loads and saves pictures with. The format
// follows the file's extension: ".png", ".jpg" (or ".jpeg"), ".tga". Pixels are RGB888 with
// red in byte 0.
#pragma once
#include "Plovix/Tessel/Export.h"
#include "Plovix/Tessel/TesselTypes.h"
#include "Plovix/Tessel/VideoMPI.h"

class TESSEL_API CImageIO {
 public:
  // Fills surf's buffer with the picture at `path` (a device path). False, with the buffer
  // untouched, when the file can't be read or its size is not surf's width x height.
  bool Load(const Plovix::Tessel::CPath& path, Plovix::Tessel::tVideoSurf& surf);
  // Writes surf (RGB888, rows `pitch` bytes apart) to `path`; false on any failure.
  bool Save(const Plovix::Tessel::CPath& path, const Plovix::Tessel::tVideoSurf& surf);
};
