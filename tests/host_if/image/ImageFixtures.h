// Images made at test time: PNGs of any colour type and depth through libpng's writer, JPEGs
// through TurboJPEG, and the reference pixels from libpng's simplified API and TurboJPEG.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

typedef std::vector<unsigned char> Bytes;

struct PngShape {
  int colorType;
  int depth;
  bool interlaced = false;
  bool transparency = false;  // a tRNS chunk (palette: alpha of the first entries)
  uint32_t width = 5;
  uint32_t height = 3;
  bool flat = false;  // every sample 0, compressed as far as zlib goes
};

// Sample values vary per pixel and channel; 16-bit samples are byte x 257, so that any
// reduction to 8 bits gives the byte back.
Bytes MakePng(const PngShape& shape);

// RGBA bytes per pixel, as libpng's simplified API reads the image (empty on failure).
std::vector<uint32_t> ReferencePng(const Bytes& png, uint32_t* width, uint32_t* height);

// The PNG with the size in its header set (its image data unchanged): a file that claims more
// than its data can fill.
Bytes ResizedPng(const Bytes& png, uint32_t width, uint32_t height);

// A width x height picture (gradients) compressed by TurboJPEG: colour with 4:2:0 subsampling,
// grey, or CMYK; progressive on request.
Bytes MakeJpeg(int width, int height, bool grey, bool progressive, bool cmyk = false);

// A width x height photograph-like picture (smooth shading under a fine grain) compressed by
// TurboJPEG at quality 90: colour sampled 4:2:0 or 4:4:4, baseline or progressive.
Bytes MakePhotograph(int width, int height, bool fullChroma, bool progressive);

// A picture compressed through libjpeg's own API: Huffman or arithmetic coding, sequential or
// progressive, with restart markers or without.
enum class JpegContent {
  kDetailed,        // gradients in every channel
  kFlat,            // one colour
  kBands,           // horizontal bands of 40 rows, each one colour
  kFlatWithDetail,  // one colour but for a 48 x 48 square of gradients
};
struct JpegRecipe {
  int width;
  int height;
  bool grey = false;
  bool arithmetic = false;
  bool progressive = false;
  int restartRows = 0;  // a restart marker every this many rows of blocks; 0: none
  JpegContent content = JpegContent::kDetailed;
  // Colour sampled 1x1, 4x4, 4x4 (the first component a sixteenth of the others), each
  // component in scans of its own.
  bool sparseFirst = false;
  // Grey progressive: the DC scan and then one scan for each AC coefficient.
  bool scanPerCoefficient = false;
};
Bytes MakeLibJpeg(const JpegRecipe& recipe);

// The JPEG with the size in its frame header set (0 keeps it) and only the first `keep` bytes
// of its first scan's data, closed by the end marker: a file that claims more than it holds.
Bytes CutJpeg(const Bytes& jpeg, int width, int height, size_t keep);

// The JPEG with its last scan (header and data) repeated `times` times more after it: scans
// that add nothing to the picture but work to its decoding.
Bytes RepeatLastScan(const Bytes& jpeg, int times);

// ARGB words (alpha 255) as TurboJPEG decodes the image, in the layout of a format-4 target of
// width x 4 bytes a row.
std::vector<uint32_t> ReferenceJpeg(const Bytes& jpeg, int* width, int* height);

// Packs an ARGB word as the player's format does (4, 3, 2, 0).
uint32_t PackForFormat(uint32_t argb, int format);
