// The catalogue's filters and orderings over GameInfo records. The orderings are strict
// less-than relations for an unstable sort: records equal under one come out in any order.
#pragma once
#include "system/GameInfo.h"

// Predicates of the filter step (true: the record goes).
bool NotNew(const GameInfo& info);
bool FailFilter(const GameInfo& info);  // category differs from the selection, letter case aside
bool MatchLabel(const GameInfo& info);  // icon label equals the selection

bool SortByTitle(const GameInfo& a, const GameInfo& b);
bool SortBySortNumber(const GameInfo& a, const GameInfo& b);
bool SortBySortNumberThenTitle(const GameInfo& a, const GameInfo& b);
bool SortBooks(const GameInfo& a, const GameInfo& b);
