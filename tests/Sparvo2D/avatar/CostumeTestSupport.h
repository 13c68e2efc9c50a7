// Shared pieces of the costume tests: pictures written as PNG under the device root and a
// costume's catalogue as comparable text.
#pragma once
#include <functional>
#include <string>

#include <Sparvo2D/AvatarCostume.h>
#include "FrameReadBack.h"

namespace costumetest {

// A w x h RGBA PNG at the logical path; texel(column, row from the top).
void WritePicture(const std::string& path, int w, int h, const std::function<gltest::Rgba(int, int)>& texel);

// The actor tests' art in `dir`: red.png (opaque red), glass.png (blue, its left half
// half-transparent), both 8 x 8, and a costume whose one piece, arm/left, is cut from a
// 16 x 16 piece.png; the costume is added to `costume`.
void WriteActorArt(const std::string& dir, AvatarCostume& costume);

// Every piece and audio entry, one line each, with the texture's size standing for it.
std::string Catalogue(const AvatarCostume& costume);

// Runs a dump (which prints to standard output) and checks its text against the golden file
// of that name and the text between its marker lines with xmllint.
void ExpectDumpMatches(const std::function<void()>& dump, const std::string& golden);

}  // namespace costumetest
