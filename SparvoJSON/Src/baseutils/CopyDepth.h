// How deep the recursive copies go below the folder they copy.
#pragma once

namespace SparvoInternal {
// Folder levels below the copied folder (its own entries are level 1). Saves and packages nest a
// few levels (the whole device image at most 5 below the root); a deeper tree is a fault or a
// trap, and every level costs the walk a stack frame and an open folder.
constexpr int kMostCopyDepth = 64;
}  // namespace SparvoInternal
