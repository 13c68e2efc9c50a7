// The name table: the lowest-free-name rule with its hint, bulk names, removal and destroy;
// compared with a small reference model under random use.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <vector>

#include <tg4/NamedHashList.h>

namespace {

// The offset keeps name 0 from mapping to a null pointer, which lookups return for an unbound
// name.
void* Data(uint32_t name) { return reinterpret_cast<void*>(uintptr_t(name) + 0x1000); }

struct Table {
  named_hash_t* t = named_hash_list_create();
  ~Table() { named_hash_list_destroy(t, nullptr, nullptr); }
  // Takes the next unused name and binds it, as a container does.
  uint32_t Bind() {
    // This call alone does not bind the name; set_data in the next line does, and that is what
    // makes the next call move on.
    uint32_t name = named_hash_list_get_unused_name(t);
    named_hash_list_set_data(t, name, Data(name));
    return name;
  }
};

struct NameTableCase {
  const char* what;
  int bindInOrder;               // names handed out and bound first
  std::vector<uint32_t> unbind;  // then removed
  uint32_t next;
};

TEST(NameTable, LowestUnusedNameFollowsTheHint) {
  // Traced through Model::Unused: after 0-15, chunk 0 is full and base 16 has no chunk, so 16
  // comes back; with 0-20 bound the hint is 20, in chunk 16, which still has room, so 21 wins over
  // the freed 3; with 0-31 bound chunk 16 is full, so the scan from 0 finds 3.
  const NameTableCase cases[] = {
      {"empty table", 0, {}, 0},
      {"after 0", 1, {}, 1},
      {"after 0 to 15: a base without a chunk", 16, {}, 16},
      {"unbinding 3 with the hint in chunk 0", 10, {3}, 3},
      {"hint chunk searched first", 21, {3}, 21},
      {"hint chunk full: the lowest free name", 32, {3}, 3},
  };
  for (const NameTableCase& c : cases) {
    Table table;
    for (int i = 0; i < c.bindInOrder; ++i) ASSERT_EQ(uint32_t(i), table.Bind()) << c.what;
    // A third argument of 1 removes the name and still returns its data.
    for (uint32_t name : c.unbind) EXPECT_EQ(Data(name), named_hash_list_get_data(table.t, name, 1)) << c.what;
    EXPECT_EQ(c.next, named_hash_list_get_unused_name(table.t)) << c.what;
  }
}

TEST(NameTable, UnusedNamesInBulkNeitherBindNorMoveTheHint) {
  Table table;
  uint32_t names[20] = {};
  // Twenty names from an empty table are 0-19; none of them is bound by this call.
  ASSERT_EQ(1, named_hash_list_get_unused_names(table.t, 20, names));
  for (uint32_t i = 0; i < 20; ++i) EXPECT_EQ(i, names[i]);
  named_hash_list_set_data(table.t, 2, Data(2));
  named_hash_list_set_data(table.t, 17, Data(17));
  uint32_t again[4] = {};
  ASSERT_EQ(1, named_hash_list_get_unused_names(table.t, 4, again));
  // 2 and 17 are now bound, so the four lowest free names skip 2.
  EXPECT_EQ((std::vector<uint32_t>{0, 1, 3, 4}), std::vector<uint32_t>(again, again + 4));
  ASSERT_EQ(1, named_hash_list_get_unused_names(table.t, 4, again));
  EXPECT_EQ(0u, again[0]);
  // Still the starting hint, since neither bulk call moved it.
  EXPECT_EQ(1u, table.t->hint);
}

TEST(NameTable, BucketsChainChunksAndOverwriteData) {
  Table table;
  // 5, 5 + 512 and 5 + 1024 share bucket 0 in three chunks.
  for (uint32_t name : {5u, 517u, 1029u}) named_hash_list_set_data(table.t, name, Data(name));
  // Chunks of 16 names fall in 32 buckets by (name >> 4) & 31, so names 512 apart share a bucket:
  // 5, 517 and 1029 all go to bucket 0.
  EXPECT_EQ(3, table.t->buckets[0].count);
  // The chain closes on itself: the first chunk's prev leads to a chunk whose next is the first
  // again.
  EXPECT_EQ(table.t->buckets[0].first, table.t->buckets[0].first->prev->next);
  for (uint32_t name : {1029u, 5u, 517u}) EXPECT_EQ(Data(name), named_hash_list_get_data(table.t, name, 0));
  named_hash_list_set_data(table.t, 517, Data(1));
  EXPECT_EQ(Data(1), named_hash_list_get_data(table.t, 517, 0));
  // 518 lies in 517's chunk but was never bound; 4000 lies in a chunk that was never made.
  EXPECT_EQ(nullptr, named_hash_list_get_data(table.t, 518, 0));
  EXPECT_EQ(nullptr, named_hash_list_get_data(table.t, 4000, 0));
}

TEST(NameTable, DestroyReportsEveryBoundSlot) {
  named_hash_t* t = named_hash_list_create();
  for (uint32_t name : {0u, 15u, 16u, 700u}) named_hash_list_set_data(t, name, Data(name));
  // Removed before destroy, so 15 is not reported.
  named_hash_list_get_data(t, 15, 1);
  std::set<uint32_t> seen;
  named_hash_list_destroy(t, &seen, [](unsigned name, void* data, void* context) {
    EXPECT_EQ(Data(name), data);
    static_cast<std::set<uint32_t>*>(context)->insert(name);
  });
  EXPECT_EQ((std::set<uint32_t>{0, 16, 700}), seen);
}

TEST(NameTable, NullTableIsRefused) {
  // A null table returns null on lookup, takes a set without effect, and makes get_unused_names
  // return 0.
  EXPECT_EQ(nullptr, named_hash_list_get_data(nullptr, 1, 0));
  named_hash_list_set_data(nullptr, 1, Data(1));
  uint32_t names[2];
  EXPECT_EQ(0, named_hash_list_get_unused_names(nullptr, 2, names));
}

// Reference model: bound names, the bases that ever had a chunk, and the hint rule.
struct Model {
  // chunks keeps every base that ever had a bound name; removing names does not take a base out.
  std::set<uint32_t> bound, chunks;
  uint32_t hint = 1;
  bool Full(uint32_t base) const {
    for (uint32_t i = 0; i < 16; ++i)
      if (!bound.count(base + i)) return false;
    return true;
  }
  uint32_t FirstFree(uint32_t base) const {
    for (uint32_t i = 0;; ++i)
      if (!bound.count(base + i)) return base + i;
  }
  // The hint's chunk, if it exists and has room, gives its lowest free name. Otherwise bases are
  // scanned from 0: the first non-full chunk gives its lowest free name and moves the hint, and
  // the first base with no chunk comes back with the hint unchanged.
  uint32_t Unused() {
    uint32_t h = hint & ~15u;
    if (chunks.count(h) && !Full(h)) return hint = FirstFree(h);
    for (uint32_t base = 0;; base += 16) {
      if (!chunks.count(base)) return base;
      if (!Full(base)) return hint = FirstFree(base);
    }
  }
};

TEST(NameTable, MatchesTheReferenceModelUnderRandomUse) {
  std::mt19937 random(36);
  for (int round = 0; round < 20; ++round) {
    Table table;
    Model model;
    for (int step = 0; step < 600; ++step) {
      // Bind, remove a random bound name, or look up a name below 200, with equal odds; an empty
      // model always binds.
      int action = random() % 3;
      if (action == 0 || model.bound.empty()) {
        uint32_t name = table.Bind();
        ASSERT_EQ(model.Unused(), name) << "round " << round << " step " << step;
        model.bound.insert(name);
        model.chunks.insert(name & ~15u);
      } else if (action == 1) {
        auto it = model.bound.begin();
        std::advance(it, random() % model.bound.size());
        // The removal returns the data bound under that name.
        EXPECT_EQ(Data(*it), named_hash_list_get_data(table.t, *it, 1));
        model.bound.erase(it);
      } else {
        uint32_t name = random() % 200;
        void* expected = model.bound.count(name) ? Data(name) : nullptr;
        ASSERT_EQ(expected, named_hash_list_get_data(table.t, name, 0));
      }
    }
  }
}

// Orders of binding that make the lookup structures grow after many chunks exist, or never:
// every bound name is found, its unbound neighbours are not, and removal sticks.
TEST(NameTable, FindsEveryNameWhateverTheBindingOrder) {
  struct Pattern {
    const char* what;
    std::vector<uint32_t> names;
  };
  std::vector<Pattern> patterns = {
      {"descending", {}}, {"one name a chunk", {}}, {"a high name first", {0xFFFFFFF5u}}, {"sparse, then dense", {}}};
  // Descending from 4999, so each chunk is made from its top slot down.
  for (uint32_t n = 5000; n-- > 0;) patterns[0].names.push_back(n);
  // Name 3 of each chunk up to 40000, so 2500 chunks each hold one name.
  for (uint32_t n = 3; n < 40000; n += 16) patterns[1].names.push_back(n);
  // 0xFFFFFFF5 goes in before 1-2999, so its chunk is made first.
  for (uint32_t n = 1; n < 3000; ++n) patterns[2].names.push_back(n);
  // 64 scattered multiples of 100003, starting at 0, then the dense run 1-2999.
  for (uint32_t n = 0; n < 64; ++n) patterns[3].names.push_back(n * 100003u);
  for (uint32_t n = 1; n < 3000; ++n) patterns[3].names.push_back(n);
  for (const Pattern& p : patterns) {
    Table table;
    std::set<uint32_t> bound(p.names.begin(), p.names.end());
    for (uint32_t name : p.names) named_hash_list_set_data(table.t, name, Data(name));
    for (uint32_t name : p.names) {
      ASSERT_EQ(Data(name), named_hash_list_get_data(table.t, name, 0)) << p.what << " " << name;
      // For name 0 the neighbour name - 1 wraps to 0xFFFFFFFF, which no pattern binds.
      for (uint32_t near : {name - 1, name + 1}) {
        if (!bound.count(near)) ASSERT_EQ(nullptr, named_hash_list_get_data(table.t, near, 0)) << p.what << " " << near;
      }
    }
    // The middle name is removed; the first name checks that removing it left other names in
    // place.
    uint32_t gone = p.names[p.names.size() / 2];
    EXPECT_EQ(Data(gone), named_hash_list_get_data(table.t, gone, 1)) << p.what;
    EXPECT_EQ(nullptr, named_hash_list_get_data(table.t, gone, 0)) << p.what;
    EXPECT_EQ(Data(p.names[0]), named_hash_list_get_data(table.t, p.names[0], 0)) << p.what;
  }
}

// Thousands of scattered names: every lookup agrees with a map, and destroying visits the bound
// names bucket by bucket, each bucket's chunks in the order they were made, slots in order.
TEST(NameTable, ScatteredNamesKeepResultsAndVisitOrder) {
  std::mt19937 random(59);
  named_hash_t* t = named_hash_list_create();
  std::map<uint32_t, void*> bound;
  std::set<uint32_t> made;
  std::vector<uint32_t> chunkOrder;  // bases in the order their chunks were made
  for (int step = 0; step < 40000; ++step) {
    // One name in four is a full 32-bit value and the rest fall below 50000, so chunks are both
    // crowded and scattered.
    uint32_t name = random() % 4 == 0 ? uint32_t(random()) : uint32_t(random() % 50000);
    int action = random() % 4;
    if (action < 2) {
      void* data = reinterpret_cast<void*>(uintptr_t(step + 1));
      named_hash_list_set_data(t, name, data);
      bound[name] = data;
      // A base is recorded the first time any name in it is set; later removals leave it in the
      // list, as the model does.
      if (made.insert(name & ~15u).second) chunkOrder.push_back(name & ~15u);
    } else {
      auto it = bound.find(name);
      void* expected = it == bound.end() ? nullptr : it->second;
      // Action 3 removes as it looks up, so the map drops the name too.
      ASSERT_EQ(expected, named_hash_list_get_data(t, name, action == 3)) << name;
      if (action == 3 && it != bound.end()) bound.erase(it);
    }
  }
  std::vector<std::pair<uint32_t, void*>> expected, visited;
  // Builds the expected visit order: bucket 0 to 31, within a bucket the chunks in the order they
  // were made, and within a chunk its bound names from lowest to highest.
  for (uint32_t bucket = 0; bucket < 32; ++bucket) {
    for (uint32_t base : chunkOrder) {
      if (((base >> 4) & 31) != bucket) continue;
      // A chunk covers base to base | 15: base 32 covers 32-47.
      for (auto it = bound.lower_bound(base); it != bound.end() && it->first <= (base | 15u); ++it)
        expected.push_back(*it);
    }
  }
  auto visit = [](unsigned name, void* data, void* context) {
    static_cast<std::vector<std::pair<uint32_t, void*>>*>(context)->emplace_back(name, data);
  };
  named_hash_list_destroy(t, &visited, visit);
  EXPECT_EQ(expected, visited);
}

}  // namespace
