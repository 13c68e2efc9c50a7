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
  // An empty text, left-justified on one line; the other form then sets font, size and text.
  CText();
  CText(Glib::ustring text, Glib::ustring& font, unsigned char size);
  // Copies the text settings, not the placement; makes its own texture and loads its own font.
  CText(const CText& other);
  CText& operator=(const CText& other);
  // Deletes its texture and unloads its font.
  ~CText() override;

  // Back to an empty text with a new texture and the default layout; the font path stays.
  void init();

  // Each setter marks the text for rendering; a draw-managed text renders at once. A font that
  // can't be loaded is reported on the debug output and the service's current font is used.
  void setText(Glib::ustring text);
  void setFont(Glib::ustring& path);
  void setSize(unsigned char size);
  void setEncoding(unsigned long encoding);
  void setFontAttributes(Plovix::Tessel::tFontAttr attr);
  // A box of that size in pixels, lines wrapped at spaces; (0, 0) returns to one line.
  void forceRectSize(int width, int height);
  void setColor(tColor c) override;
  void showDebugTextures(bool show);

  // Copies of the text and the attributes.
  Glib::ustring getText();
  Plovix::Tessel::tFontAttr getFontAttributes();
  // In pixels, measured with this text's font: the text's width, the height of "X", the metrics.
  int getStringWidth();
  int getFontCapHeight();
  Plovix::Tessel::tFontMetrics getFontMetrics();
  // The smallest power of two not below n; 1 for 0.
  static unsigned int nextHighestPowerOfTwo(unsigned int n);

  // Renders first when something changed.
  std::vector<boost::shared_ptr<CDrawChunk>>& getChunks() override;
  // Loads and selects this text's font with the font service.
  void prepareFont();
  // Renders the text into the texture; an empty text or font path keeps the previous texture.
  void remakeTexture();
  // Immediate draw outside the draw lists; nothing for an empty text.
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
