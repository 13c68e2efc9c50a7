// Longest member suffix of each type of an object (".member[n]" chains under it). Working it out
// also proves the member links of a read object free of cycles, which the queries rely on.
#include <cstring>

#include "link/Link.h"
#include "link/TypeCodes.h"

namespace {
const int32_t kInProgress = -2;
const int kMaxNesting = 512;
const int64_t kMaxName = 0x3FFFFFFF;

int32_t Suffix(const ObjectView& view, int32_t* memo, int32_t type, int depth) {
  if (memo[type] >= 0 || memo[type] == kInProgress) return memo[type];
  if (depth > kMaxNesting) return kInProgress;
  memo[type] = kInProgress;
  int64_t longest = 0;
  int32_t steps = 0;
  for (int32_t m = static_cast<int32_t>(TypeRecord(view, type)[7]); m >= 0;
       m = static_cast<int32_t>(TypeRecord(view, m)[8])) {
    if (++steps > view.typeCount) return kInProgress;  // a next-member chain that loops
    int32_t inner = Suffix(view, memo, m, depth + 1);
    if (inner < 0) return kInProgress;
    const uint32_t* r = TypeRecord(view, m);
    int64_t length =
        1 + static_cast<int64_t>(std::strlen(view.strings + r[0])) + BracketLength(static_cast<int32_t>(r[6])) + inner;
    if (length > longest) longest = length;
  }
  memo[type] = static_cast<int32_t>(longest < kMaxName ? longest : kMaxName);
  return memo[type];
}
}  // namespace

bool CheckTypeLinks(const LinkObject& o) {
  for (int32_t t = 0; t < o.view.typeCount; ++t) {
    if (Suffix(o.view, o.suffix, t, 0) < 0) return false;
  }
  return true;
}
