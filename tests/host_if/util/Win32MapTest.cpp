// Key-to-pointer map: first-entry semantics, tail upkeep, and insert over a null value.
#include <gtest/gtest.h>

#include <vector>

#include "util/Win32Map.h"

namespace {
std::vector<uint32_t> Keys(const Win32Map& m) {
  std::vector<uint32_t> out;
  for (Win32Map::Entry* e = m.ReturnHeadNode(); e != nullptr; e = e->mNext) out.push_back(e->mKey);
  return out;
}
}  // namespace

TEST(Win32Map, InsertLookupRemoveKeepOrderAndTail) {
  int a = 1, b = 2, c = 3, d = 4;
  Win32Map m;
  EXPECT_EQ(nullptr, m.RemoveFirst());
  EXPECT_EQ(nullptr, m.Remove(5));
  EXPECT_EQ(1, m.Insert(10, &a));
  EXPECT_EQ(1, m.Insert(20, &b));
  EXPECT_EQ(1, m.Insert(30, &c));
  EXPECT_EQ(0, m.Insert(20, &d));  // present with a value: refused, old kept
  EXPECT_EQ(&b, m.Lookup(20));
  EXPECT_EQ(&c, m.Remove(30));     // the tail
  EXPECT_EQ(1, m.Insert(40, &d));  // appended after the new tail
  EXPECT_EQ((std::vector<uint32_t>{10, 20, 40}), Keys(m));
  EXPECT_EQ(&a, m.RemoveFirst());
  EXPECT_EQ(&b, m.Remove(20));
  EXPECT_EQ(&d, m.Remove(40));
  EXPECT_EQ(0u, m.Count());
  EXPECT_EQ(1, m.Insert(50, &a));
  EXPECT_EQ((std::vector<uint32_t>{50}), Keys(m));
}

TEST(Win32Map, InsertOverANullValueReplacesIt) {
  int a = 1;
  Win32Map m;
  EXPECT_EQ(1, m.Insert(7, nullptr));
  EXPECT_EQ(1, m.Insert(7, &a));
  EXPECT_EQ(&a, m.Lookup(7));
  EXPECT_EQ(1u, m.Count());  // one entry, reachable
  EXPECT_EQ(&a, m.Remove(7));
  EXPECT_EQ(nullptr, m.Lookup(7));
}
