// Opening a FreeType face from a font file at a device path.
#pragma once
#include <ft2build.h>
#include FT_FREETYPE_H

// FT_New_Face for a device path, but only a regular file opens: a FIFO, a device or a folder
// at the name fails at once (FT_Err_Cannot_Open_Resource) instead of blocking or reading without
// end, and the face reads no further than the size the file had when it was opened.
FT_Error OpenFontFace(FT_Library library, const char* path, FT_Long index, FT_Face* face);
