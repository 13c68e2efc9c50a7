#include "system/CatalogueRules.h"

#include <strings.h>

namespace {
// The featured title comes first while it is new.
bool IsFeaturedNew(const GameInfo& info) { return info.mIsNew != 0 && info.mPackageId == "HOV2-0x00180016-000000"; }
}  // namespace

bool NotNew(const GameInfo& info) { return info.mIsNew == 0; }

bool FailFilter(const GameInfo& info) {
  return strcasecmp(info.mCategory.c_str(), gSortingPopUpSelection.c_str()) != 0;
}

bool MatchLabel(const GameInfo& info) { return info.mIconLabel == gSortingPopUpSelection; }

bool SortByTitle(const GameInfo& a, const GameInfo& b) {
  // Two featured records are ordered by title like any others, so that the relation stays
  // irreflexive (a sort with a relation that is not may run past the list).
  const bool aFirst = IsFeaturedNew(a);
  const bool bFirst = IsFeaturedNew(b);
  if (aFirst != bFirst) return aFirst;
  return a.mTitle < b.mTitle;
}

bool SortBySortNumber(const GameInfo& a, const GameInfo& b) {
  if (a.mSortNumber != b.mSortNumber) return a.mSortNumber < b.mSortNumber;
  return a.mInstallTime < b.mInstallTime;
}

bool SortBySortNumberThenTitle(const GameInfo& a, const GameInfo& b) {
  if (a.mSortNumber != b.mSortNumber) return a.mSortNumber < b.mSortNumber;
  return SortByTitle(a, b);
}

bool SortBooks(const GameInfo& a, const GameInfo& b) {
  if (a.mBookPriority != b.mBookPriority) return a.mBookPriority < b.mBookPriority;
  if ((a.mIsNew != 0) != (b.mIsNew != 0)) return a.mIsNew == 0;
  return a.mInstallTime < b.mInstallTime;
}
