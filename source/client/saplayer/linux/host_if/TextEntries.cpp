// Device text entries (not built yet: each answers its failure value).
#include "SIInterface.h"

// Answers 0 without writing a font handle through its last argument.
short SIInterface::SI_CreateFont(MM_Object*, const FI_FontInfo*, void**) { return 0; }
short SIInterface::SI_DeviceTextOut(MM_Object*, unsigned short, const FI_Text*, FI_TextInfo*, void*, int, int) {
  return 0;
}
short SIInterface::SI_DestroyFont(MM_Object*, void*) { return 0; }
// The metrics entry answers -1 as an int and writes none of its three outputs.
int SIInterface::SI_GetFontMetrics(MM_Object*, unsigned short, short*, short*, unsigned short*) { return -1; }
// Answers 0 and leaves the width unwritten.
short SIInterface::SI_GetTextWidth(MM_Object*, unsigned short, const FI_Text*, unsigned long*) { return 0; }
short SIInterface::SI_SelectFont(MM_Object*, void*) { return 0; }
