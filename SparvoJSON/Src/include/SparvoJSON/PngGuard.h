// The checks every PNG reader of the libraries makes before and while libpng reads a file:
// chunk lengths against the data, the picture against what its image data can fill, and
// libpng's limits on the chunks it keeps. A file that fails them is damaged or hostile and is
// refused before anything of the size it declares is allocated.
#pragma once
#include <SparvoJSON/SparvoJSONExport.h>

#include <cstddef>
#include <cstdio>

struct png_struct_def;

namespace PngGuard {

// Whether the PNG of count bytes (signature included) holds together: a header first, every
// chunk inside the data (image data cut short counts as far as it goes), and image data
// enough for the picture the header declares at deflate's best ratio.
SPARVOJSON_API bool CheckBytes(const unsigned char* data, size_t count);
// The same for an open file, read from its start; the file is left at its start.
SPARVOJSON_API bool CheckFile(FILE* file);
// Sets a reader to skip every chunk but the header, palette, transparency and image data,
// and to keep no chunk larger than 1 MiB nor more than 16 of them.
SPARVOJSON_API void LimitReader(png_struct_def* png);

}  // namespace PngGuard
