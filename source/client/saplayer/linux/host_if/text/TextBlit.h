// Device text helpers: narrowing of 16-bit names and the coverage blend into 32-bit targets.
#pragma once

struct FI_TextInfo;

// A new array (delete[]) of count bytes and a terminator: the low byte of each 16-bit unit.
char* UTF16ToChar(const char* text, int count);

// Blends one glyph's coverage bitmap (rows of glyphWidth bytes) in the info's colour into a
// target of ARGB words, its first pixel at (origin x + left, origin y + top), clipped to the
// info's clip rectangle and to the target.
void BlitToFrameBuf(FI_TextInfo* info, unsigned char* coverage, int left, int top, int glyphWidth, int glyphRows,
                    void* target, int width, int height);

// Where BlitToFrameBuf can put a glyph's pixels, relative to the info's origin (y downwards):
// the clip rectangle within the target, as [left, right) x [top, bottom). False when nothing
// can show.
bool BlitWindow(const FI_TextInfo* info, int width, int height, long* left, long* top, long* right, long* bottom);
