// SDK atomic file replacement: a reader sees the old file or the new one, never a mixture.
#pragma once
#include <cstdio>
#include "Plovix/Tessel/Export.h"

namespace Plovix {
namespace Tessel {

// A writable stream whose content replaces `path` on fcloseAtomic; null when the folder
// is missing or the file cannot be opened. On the host its writes go through the OS seam, so
// it has no descriptor of its own (fileno gives -1).
TESSEL_API FILE* fopenAtomic(const char* path, const char* mode);
// 0 when the new content replaced the file; otherwise the file is untouched.
TESSEL_API int fcloseAtomic(FILE* stream);
// Abandons every open atomic write; their files stay untouched.
TESSEL_API void fabortAllAtomic();

}  // namespace Tessel
}  // namespace Plovix
