// CText: a string rendered through the SDK font service into the element's own
// power-of-two texture, in one line or word-wrapped into a box, shown on one quad that is
// always drawn in the blended pass.
#pragma once
#include <glibmm/ustring.h>

#include <Sparvo2D/CDrawChunk.h>
#include <Sparvo2D/CGraphicElement.h>
#include "Plovix/Tessel/FontMPI.h"

class SPARVO2D_API CText : public CGraphicElement {
 public:
  CText();
  CText(Glib::ustring text, Glib::ustring& font, unsigned char size);
  // Copies the text settings, not the placement; makes its own texture and loads its own font.
  CText(const CText& other);
  CText& operator=(const CText& other);
  ~CText() override;

  void init();

  void setText(Glib::ustring text);
  void setFont(Glib::ustring& path);
  void setSize(unsigned char size);
  void setEncoding(unsigned long encoding);
  void setFontAttributes(Plovix::Tessel::tFontAttr attr);
  // A box of that size in pixels, lines wrapped at spaces; (0, 0) returns to one line.
  void forceRectSize(int width, int height);
  void setColor(tColor c) override;
  void showDebugTextures(bool show);

  Glib::ustring getText();
  Plovix::Tessel::tFontAttr getFontAttributes();
  int getStringWidth();
  int getFontCapHeight();
  Plovix::Tessel::tFontMetrics getFontMetrics();
  static unsigned int nextHighestPowerOfTwo(unsigned int n);

  // Renders first when something changed.
  std::vector<boost::shared_ptr<CDrawChunk>>& getChunks() override;
  void prepareFont();
  void remakeTexture();
  void draw(tColor* tint);

  int mJustification;  // in a box: 0 left, 1 centre, 2 right

 private:
  // The text settings of a copy or an assignment; the placement is not copied.
  void copySettings(const CText& other);
  void changed();  // marks the texture stale; a draw-managed text renders at once
  CTexturedChunk* quad();
  void deleteTexture();
  void drawLines(Plovix::Tessel::tFontSurf& surface, const Plovix::Tessel::tFontMetrics& metrics, int boxWidth);
  int widthOf(const Glib::ustring& text);

  bool mDirty;
  bool mShowDebugTextures;
  Plovix::Tessel::tFontProp mFontProp;
  Plovix::Tessel::tFontAttr mFontAttr;
  uint32_t mTextureId;
  Glib::ustring mText;
  Glib::ustring mFontPath;
  int mTexWidth;
  int mTexHeight;
  int mForcedWidth;
  int mForcedHeight;
  bool mReloadFont;
  Plovix::Tessel::tFontHndl mFontHandle;
  uint32_t mTextureGeneration;  // the context mTextureId was made in
};
