// Driver objects and containers: reference counts, deletion, naming and linking.
#include <gtest/gtest.h>

#include <vector>

#include <tg4/Object.h>

namespace {

// g_releases points at the running test's vector, and TearDown clears it so that OnRelease calls
// after the test record nothing; g_destroyed counts destructor runs.
std::vector<int>* g_releases = nullptr;
int g_destroyed = 0;

// Records each count OnRelease receives and counts its own destruction.
class Probe : public EGL::NamedObject {
 public:
  ~Probe() override { ++g_destroyed; }
  void OnRelease(int count) override {
    if (g_releases != nullptr) g_releases->push_back(count);
  }
};

class Plain : public EGL::Object {
 public:
  ~Plain() override { ++g_destroyed; }
};

using Probes = EGL::NamedObjectContainerT<Probe>;
using Plains = EGL::ObjectContainerT<Plain>;

class RuntimeObjects : public ::testing::Test {
 protected:
  void SetUp() override {
    g_destroyed = 0;
    g_releases = &releases;
  }
  void TearDown() override { g_releases = nullptr; }
  std::vector<int> releases;
};

TEST_F(RuntimeObjects, CountsOwnersAndDestroysOnLastRelease) {
  Plains plains;
  EGL::Object* a = plains.Create();
  // The count is owners minus one: a fresh object has one owner and reports 0.
  EXPECT_EQ(0, a->GetRefCount());
  EXPECT_EQ(0, a->AddRef());
  EXPECT_EQ(1, a->Release());
  EXPECT_EQ(0, g_destroyed);
  EXPECT_TRUE(plains.IsValidObject(a));
  // The last owner's Release destroys the object and removes it from the container's list.
  EXPECT_EQ(0, a->Release());
  EXPECT_EQ(1, g_destroyed);
  EXPECT_EQ(nullptr, plains.GetHead());

  // An object never linked into a container is destroyed by its last Release too.
  auto* unlinked = new Plain;
  EXPECT_EQ(0, unlinked->Release());
  EXPECT_EQ(2, g_destroyed);
}

TEST_F(RuntimeObjects, OnReleaseSeesTheCountBeforeTheDecrement) {
  Probes probes;
  EGL::Object* p = probes.Create();
  p->AddRef();
  p->AddRef();
  p->Release();
  p->Release();
  p->Release();
  // Three owners give counts 2, 1 and 0, each seen before its decrement.
  EXPECT_EQ((std::vector<int>{2, 1, 0}), releases);
}

TEST_F(RuntimeObjects, UnlinkKeepsTheListWhole) {
  Plains plains;
  EGL::Object* a = plains.Create();
  EGL::Object* b = plains.Create();
  EGL::Object* c = plains.Create();
  // Create links each new object at the head, so the list runs c, b, a.
  EXPECT_EQ(c, plains.GetHead());
  b->Release();  // middle
  EXPECT_EQ(c, plains.GetHead());
  // Releasing the middle object joins its neighbours.
  EXPECT_EQ(a, c->GetNext());
  c->Release();  // head
  EXPECT_EQ(a, plains.GetHead());
  EXPECT_FALSE(plains.IsValidObject(b));
  EXPECT_FALSE(plains.IsValidObject(nullptr));
  a->AddRef();
  plains.ReleaseAll();  // releases until the last owner is gone
  EXPECT_EQ(nullptr, plains.GetHead());
  // a's extra owner does not keep it past ReleaseAll, so all three objects are destroyed.
  EXPECT_EQ(3, g_destroyed);
}

TEST_F(RuntimeObjects, NamedCreateRefusesABoundName) {
  Probes probes;
  EGL::NamedObject* first = probes.Create(7);
  ASSERT_NE(nullptr, first);
  // A name already bound makes Create return null, and the object it made is released.
  EXPECT_EQ(nullptr, probes.Create(7));
  EXPECT_EQ(1, g_destroyed);  // the refused object was released
  EXPECT_EQ(first, probes.GetObject(7, 0));
  EXPECT_EQ(7u, first->GetName());
}

TEST_F(RuntimeObjects, UnnamedObjectsTakeTheLowestFreeName) {
  Probes probes;
  // kNoName takes the lowest free name, 0, and Create() with no name takes the next one, 1.
  EXPECT_EQ(0u, probes.Create(EGL::NamedObject::kNoName)->GetName());
  EXPECT_EQ(1u, static_cast<EGL::NamedObject*>(probes.Create())->GetName());
  EXPECT_EQ(0, probes.IsValidName(0));  // even though 0 is bound
  EXPECT_EQ(1, probes.IsValidName(1));
  EXPECT_EQ(0, probes.IsValidName(2));
}

TEST_F(RuntimeObjects, DestroyedOrDeletedObjectsCannotBeFoundByName) {
  Probes probes;
  EGL::NamedObject* a = probes.Create(5);
  EGL::NamedObject* b = probes.Create(6);
  b->AddRef();
  // Delete unbinds the name at once, and the object stays in the container until its last owner
  // releases it.
  b->Delete();  // a second owner keeps it alive, but its name is gone at once
  EXPECT_EQ(1, b->IsDeleted());
  EXPECT_EQ(EGL::NamedObject::kNoName, b->GetName());
  EXPECT_EQ(nullptr, probes.GetObject(6, 0));
  EXPECT_TRUE(probes.IsValidObject(b));
  b->Release();
  a->Release();
  // Destroying a also unbinds 5.
  EXPECT_EQ(nullptr, probes.GetObject(5, 0));
  EXPECT_EQ(2, g_destroyed);
}

TEST_F(RuntimeObjects, RenamingUnbindsTheOldName) {
  Probes probes;
  EGL::NamedObject* a = probes.Create(3);
  a->SetName(9);
  EXPECT_EQ(a, probes.GetObject(9, 0));
  EXPECT_EQ(nullptr, probes.GetObject(3, 0));
  // A name rebound to another object stays with that object when this one goes.
  EGL::NamedObject* b = probes.Create(4);
  // SetObject moves name 9 from a to b.
  probes.SetObject(9, b);
  a->Release();
  // Releasing a must not clear a name that now belongs to b.
  EXPECT_EQ(b, probes.GetObject(9, 0));
}

TEST_F(RuntimeObjects, ContainerDestructionReleasesObjectsBeforeTheTable) {
  {
    Probes probes;
    probes.Create(1);
    probes.Create(2)->AddRef();
    probes.Create(40);
  }
  // The container's destructor destroys every object, including the one with an extra owner.
  EXPECT_EQ(3, g_destroyed);
}

TEST_F(RuntimeObjects, ObjectMutexIsMadeOnFirstLock) {
  Plains plains;
  EGL::Object* linked = plains.Create();
  EXPECT_EQ(0, linked->Lock());
  EXPECT_EQ(0, linked->Unlock());
  Plain unlinked;
  // Lock and Unlock return 0 both for a linked object and for one never linked.
  EXPECT_EQ(0, unlinked.Lock());
  EXPECT_EQ(0, unlinked.Unlock());
}

}  // namespace
