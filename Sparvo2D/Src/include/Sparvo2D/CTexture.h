// CTexture: one image held in RAM (a single block, palette first), in GL, or in both.
#pragma once
#include <cstdint>

#include <Sparvo2D/ImageInfo.h>

class SPARVO2D_API CTexture {
 public:
  // Empty, or a RAM image for info (zeroed with clear). The destructor frees the RAM image and the
  // GL texture.
  CTexture();
  CTexture(tImageInfo& info, bool clear);
  virtual ~CTexture();
  CTexture(const CTexture&) = delete;
  CTexture& operator=(const CTexture&) = delete;

  // Replaces the RAM image by an uninitialised (or, with clear, zeroed) block for `info`.
  // A description whose size is broken leaves the texture without a RAM image.
  void InitRAMTexture(tImageInfo info, bool clear);
  void DeleteRAMTexture();
  // A direct-colour copy of a paletted RAM image, allocated with new[]; the caller frees it.
  // Null when there is nothing to convert or its size is broken.
  unsigned char* ConvertImageToNoPalette(tImageInfo* out);
  // (Re)creates the GL texture from the RAM image: direct, OES paletted or depalettised.
  void InitGLTexture();
  void DeleteGLTexture();

  tImageInfo mInfo;
  bool mInRAM;
  unsigned char* mpRAMData;
  unsigned char* mpPalette;  // inside mpRAMData; null without palette
  unsigned char* mpImage;    // inside mpRAMData, after the palette
  uint32_t mTextureId;       // 0: no GL texture

 private:
  uint32_t mGLGeneration;  // the context mTextureId was made in
};
