// Doubly linked list: order, sentinel ends, counts, ownership and refused operations.
#include <gtest/gtest.h>

#include <vector>

#include "Plovix/Tessel/Host/CoreControl.h"
#include "util/DblLnkList.h"

namespace {
// Counts Node destructor runs, so the test can tell which nodes the list itself destroyed.
int gDestroyed = 0;
// The override shows that DblLnkNode's destructor is virtual, so the list can delete a Node
// through a base pointer and still run this count.
struct Node : DblLnkNode {
  explicit Node(int v) : value(v) {}
  ~Node() override { ++gDestroyed; }
  int value;
};

// Returns early on an empty list because Begin() is then the sentinel, and casting that to Node
// would read a value that does not exist.
std::vector<int> Values(const DblLnkList& list) {
  std::vector<int> out;
  if (list.Count() == 0) return out;
  for (DblLnkNode* n = list.Begin(); n != nullptr; n = list.GetNextNode(n)) out.push_back(static_cast<Node*>(n)->value);
  return out;
}
}  // namespace

TEST(DblLnkList, LinksInOrderAndCountsOnlyLinkedNodes) {
  DblLnkList list;
  EXPECT_EQ(list.Begin(), list.End());  // the sentinel on both ends
  EXPECT_EQ(nullptr, list.GetNextNode(list.Begin()));
  Node* n1 = new Node(1);
  Node* n2 = new Node(2);
  Node* n3 = new Node(3);
  Node* n4 = new Node(4);
  // Each insert call takes the new node first and the anchor second, so these four calls produce
  // 1, 2, 3, 4.
  EXPECT_EQ(1, list.PushBack(n2));
  EXPECT_EQ(1, list.PushFront(n1));
  EXPECT_EQ(1, list.InsertAfter(n4, n2));
  EXPECT_EQ(1, list.InsertBefore(n3, n4));
  EXPECT_EQ((std::vector<int>{1, 2, 3, 4}), Values(list));
  // Once the list has nodes, End() is the last real node, not a past-the-end marker.
  EXPECT_EQ(n4, list.End());
  EXPECT_EQ(nullptr, list.GetNextNode(n4));
  EXPECT_EQ(4, list.Count());

  EXPECT_EQ(1, list.Remove(n2));
  EXPECT_EQ(0, list.Remove(n2));  // not linked any more: count untouched
  EXPECT_EQ(3, list.Count());
  // This node lives on the stack and is never linked, so the list must never delete it. The insert
  // is refused because the anchor n2 is no longer linked.
  Node loose(9);
  EXPECT_EQ(0, list.InsertBefore(&loose, n2));  // `where` not linked
  EXPECT_EQ(0, list.PushBack(n3));              // already linked: refused, list intact
  EXPECT_EQ(0, list.PushBack(nullptr));
  EXPECT_EQ(0, list.Remove(nullptr));
  EXPECT_EQ((std::vector<int>{1, 3, 4}), Values(list));
  // n2 was removed, so the list no longer owns it and the test must delete it.
  delete n2;
}

TEST(DblLnkList, NodeDestructorLeavesAndListDeletesItsNodes) {
  gDestroyed = 0;
  {
    DblLnkList list;
    Node* a = new Node(1);
    Node* b = new Node(2);
    list.PushBack(a);
    list.PushBack(b);
    list.PushBack(new Node(3));
    // Destroying a linked node removes it from its list. The four counted destructions are a, b,
    // and the nodes holding 3 and 4, which the list destroys when it goes out of scope.
    delete a;  // unlinks itself
    EXPECT_EQ(2, list.Count());
    list.Delete(b);
    EXPECT_EQ((std::vector<int>{3}), Values(list));
    list.Delete(nullptr);
    list.PushBack(new Node(4));
  }
  EXPECT_EQ(4, gDestroyed);  // the list destroyed the two it still held
  DblLnkList other;
  other.PushBack(new Node(5));
  other.DeleteAll();
  EXPECT_EQ(0, other.Count());
  EXPECT_EQ(other.Begin(), other.End());
}

TEST(DblLnkList, NodeLinkPrimitives) {
  DblLnkList list;
  Node n(1);
  // With no neighbours given, Link reports failure but still records the owner. Unlink also
  // returns 0 here, yet it clears the owner.
  EXPECT_EQ(0, n.Link(&list, nullptr, nullptr));
  EXPECT_EQ(&list, n.mOwner);  // recorded all the same
  EXPECT_EQ(0, n.Unlink());
  EXPECT_EQ(nullptr, n.mOwner);
}

TEST(DblLnkList, AnAllocatorIsAnAssertion) {
  Plovix::Tessel::Host::ClearCapturedAsserts();
  // Passing any non-null allocator raises exactly one captured assertion. The list still works
  // afterwards.
  DblLnkList list(reinterpret_cast<MemoryAllocator*>(8));
  auto asserts = Plovix::Tessel::Host::CapturedAsserts();
  ASSERT_EQ(1u, asserts.size());
  EXPECT_EQ("assert: source/client/saplayer/linux/host_if/DblLnkList @ line 95 (0) \n", asserts[0]);
  Node* n = new Node(1);
  EXPECT_EQ(1, list.PushBack(n));  // the list goes on without it
}
