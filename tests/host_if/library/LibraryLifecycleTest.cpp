// The player's order of use: factory, library object, hub, timer registration, reset and release.
#include <gtest/gtest.h>

#include <vector>

#include <hostif/HostIfExports.h>
#include "TestPlayer.h"
#include "image/ImageDecoder.h"
#include "library/SIInterface.h"
#include "socket/SocketHandler.h"
#include "sound/SoundObject.h"
#include "storage/PersistentStorageHandler.h"
#include "stream/StreamObject.h"

namespace {
// Records every value the timer passes in, so the test can see what reached the player's own
// listener.
struct PlayerProbe : GenTimerListener {
  void TimerTick(unsigned long value) override { ticks.push_back(value); }
  std::vector<unsigned long> ticks;
};

// Walks the timer's singly linked list from mHead through mNext, giving the listeners in list
// order.
std::vector<GenTimerListener*> LifecycleOrder(const GenTimer& t) {
  std::vector<GenTimerListener*> out;
  for (GenTimerListener* c = t.mHead; c != nullptr; c = c->mNext) out.push_back(c);
  return out;
}
}  // namespace

TEST(LibraryLifecycle, FactoryLibraryAndHubInThePlayersOrder) {
  // gNumberSIInterface counts live hubs; checks are made against this starting value because other
  // tests in the process change it.
  int before = gNumberSIInterface;
  {
    TestPlayer player;
    ASSERT_TRUE(player.Start());
    SIInterface* hub = player.Hub();
    ASSERT_NE(nullptr, hub);
    // Start creates exactly one hub.
    EXPECT_EQ(before + 1, gNumberSIInterface);
    EXPECT_EQ(1, player.mClient.mAttachCount);
    EXPECT_EQ(&player.mClient, hub->mClient);
    EXPECT_NE(nullptr, hub->mSoundObject);
    EXPECT_NE(nullptr, hub->mStreamObject);
    EXPECT_NE(nullptr, hub->mSocketHandler);
    EXPECT_NE(nullptr, hub->mImageDecoder);
    EXPECT_NE(nullptr, hub->mStorageHandler);  // made by the registration
    EXPECT_EQ(nullptr, hub->mSelectedFont);
    // The movie maps back to the same hub, so calls given only the movie reach it.
    EXPECT_EQ(hub, SIInterface::FromMovie(&player.mMovie));
    // Stop releases the hub: the count returns to its start and no listener of the hub is left on
    // the timer.
    player.Stop();
    EXPECT_EQ(before, gNumberSIInterface);
    EXPECT_EQ(nullptr, player.mTimer.mHead);
  }
  // After the player is gone, the factory entry still refuses a null out-parameter with 0.
  EXPECT_EQ(0, getSILibraryFactoryObject(nullptr));
}

TEST(LibraryLifecycle, TickOrderIsStorageThenPlayerThenStreamSocketImageSound) {
  TestPlayer player;
  PlayerProbe probe;
  // The probe goes on the list first, yet the storage handler ends up ahead of it while the hub's
  // other objects follow it.
  player.mTimer.AddTimer(&probe, 1);  // registered by the player before the layer
  ASSERT_TRUE(player.Start());
  SIInterface* hub = player.Hub();
  std::vector<GenTimerListener*> expected = {
      hub->mStorageHandler, &probe, hub->mStreamObject, hub->mSocketHandler, hub->mImageDecoder, hub->mSoundObject};
  EXPECT_EQ(expected, LifecycleOrder(player.mTimer));
  // A second registration must not insert any listener again or change the order.
  player.mLibrary->registerWithTimer(&player.mTimer);  // again: nothing listed twice
  EXPECT_EQ(expected, LifecycleOrder(player.mTimer));
  player.Tick(33);
  // A tick reaches the player's listener exactly once, with its value.
  EXPECT_EQ(std::vector<unsigned long>{33}, probe.ticks);
  player.mLibrary->unRegisterWithTimer(&player.mTimer);
  // Unregistering takes out only the hub's objects and leaves the player's listener.
  EXPECT_EQ(std::vector<GenTimerListener*>{&probe}, LifecycleOrder(player.mTimer));
  player.mTimer.RemoveTimer(&probe);
}

TEST(LibraryLifecycle, ReleaseWithoutUnregisterLeavesNoFreedClientInTheList) {
  TestPlayer player;
  PlayerProbe probe;
  player.mTimer.AddTimer(&probe, 1);
  ASSERT_TRUE(player.Start());
  // Release alone must take the hub's listeners off the timer, since the list would otherwise keep
  // pointers to freed objects.
  player.mLibrary->release();  // the player forgot unRegisterWithTimer
  player.mLibrary = nullptr;
  EXPECT_EQ(std::vector<GenTimerListener*>{&probe}, LifecycleOrder(player.mTimer));
  player.Tick(1);  // under ASan: no freed client is ticked
  EXPECT_EQ(1u, probe.ticks.size());
  player.mTimer.RemoveTimer(&probe);
}

TEST(LibraryLifecycle, SecondInitializeReplacesTheHubWithoutLeaking) {
  int before = gNumberSIInterface;
  TestPlayer player;
  ASSERT_TRUE(player.Start());
  SIInterface* first = player.Hub();
  // Re-initializing the same library frees the first hub and builds a new one, so the count stays
  // one above its start.
  player.mLibrary->initialize(&player.mClient);
  EXPECT_EQ(before + 1, gNumberSIInterface);  // the first hub is gone
  EXPECT_NE(nullptr, player.Hub());
  EXPECT_EQ(3, player.mClient.mAttachCount);  // attached, detached from the freed hub, attached again
  // The new hub's objects join the timer only through registerWithTimer.
  EXPECT_EQ(nullptr, player.mTimer.mHead);    // the freed hub's objects left the list
  (void)first;
  player.mLibrary->registerWithTimer(&player.mTimer);
  // The storage handler again heads the list.
  EXPECT_EQ(player.Hub()->mStorageHandler, player.mTimer.mHead);
  player.Stop();
  EXPECT_EQ(before, gNumberSIInterface);
}

TEST(LibraryLifecycle, NullClientMakesAnEmptyHubAndResetKeepsItsMembers) {
  ISILibraryFactory* factory = nullptr;
  ASSERT_EQ(1, getSILibraryFactoryObject(&factory));
  ISILibrary* lib = nullptr;
  ASSERT_EQ(1, factory->createSILibrary(&lib));
  // With a null client the hub gets none of the client-backed objects, only the storage handler.
  lib->initialize(nullptr);
  GenTimer timer;
  lib->registerWithTimer(&timer);  // only the storage handler exists to register
  ASSERT_NE(nullptr, timer.mHead);
  EXPECT_EQ(nullptr, timer.mHead->mNext);
  lib->reset();
  // Each forwarding call must cope with the near-empty hub; none of them may crash.
  lib->updateSoundInfo(0, nullptr);
  lib->deleteAllSharedObjects();
  lib->unRegisterWithTimer(&timer);
  EXPECT_EQ(nullptr, timer.mHead);
  EXPECT_EQ(1, lib->release());
  EXPECT_EQ(1, factory->release());
}

// Without initialize there is no hub, so every call is a no-op, yet release still succeeds.
TEST(LibraryLifecycle, LibraryObjectWithoutInitializeForwardsNothing) {
  ISILibraryFactory* factory = nullptr;
  ASSERT_EQ(1, getSILibraryFactoryObject(&factory));
  ISILibrary* lib = nullptr;
  ASSERT_EQ(1, factory->createSILibrary(&lib));
  GenTimer timer;
  lib->registerWithTimer(&timer);
  lib->reset();
  lib->deleteAllSharedObjects();
  EXPECT_EQ(nullptr, timer.mHead);
  EXPECT_EQ(1, lib->release());
  EXPECT_EQ(1, factory->release());
}
