// Test player: the player's order of use and its sentinel-filled tables.
#include "TestPlayer.h"

#include <hostif/HostIfExports.h>

// A null entry falls back to the linked getSILibraryFactoryObject. Members are built in
// declaration order, so mPlayer exists before mClient stores its address and mClient before mMovie
// takes its address. mPlayer and mMovie share one callback table array.
TestPlayer::TestPlayer(FactoryEntry entry)
    : mEntry(entry != nullptr ? entry : getSILibraryFactoryObject),
      mPlayer{mCallbackTables},
      mClient(&mPlayer),
      mMovie{mCallbackTables, &mClient} {
  // Each table is pre-filled so that a slot the layer never writes still holds Sentinel(i). Tests
  // can find such slots with Slot(table, i).
  TestPlayerTables& t = mTables;
  FillSentinels(t.sound);
  FillSentinels(t.file);
  FillSentinels(t.encoding);
  FillSentinels(t.text);
  FillSentinels(t.device);
  FillSentinels(t.debug);
  FillSentinels(t.socket);
  FillSentinels(t.frameBuffer);
  FillSentinels(t.svg);
  FillSentinels(t.url);
  FillSentinels(t.data);
  FillSentinels(t.keyInput);
  FillSentinels(t.inlineText);
  FillSentinels(t.error);
  FillSentinels(t.playerControl);
  FillSentinels(t.blit);
  FillSentinels(t.image);
  FillSentinels(t.flv);
  FillSentinels(t.video);
  FillSentinels(t.misc);
}

// Stop clears its pointers, so destroying a player that was already stopped releases nothing
// twice.
TestPlayer::~TestPlayer() { Stop(); }

void TestPlayer::FillSentinels(void* table, size_t bytes) {
  void** slots = static_cast<void**>(table);
  // Only whole pointer-sized slots are written. Slot i gets Sentinel(i), counted from 0 in each
  // table.
  for (size_t i = 0; i < bytes / sizeof(void*); ++i) slots[i] = Sentinel(i);
}

bool TestPlayer::Start(bool textFlag) {
  // Both steps need a return of 1 and a non-null object. On failure, whatever was obtained stays
  // set for Stop to release.
  if (mEntry(&mFactory) != 1 || mFactory == nullptr) return false;
  if (mFactory->createSILibrary(&mLibrary) != 1 || mLibrary == nullptr) return false;
  // initialize's result is not checked.
  mLibrary->initialize(&mClient);
  TestPlayerTables& t = mTables;
  mLibrary->initSoundControlFncs(&t.sound);
  mLibrary->initFileAccessFncs(&t.file);
  mLibrary->initCharacterEncodingFncs(&t.encoding);
  mLibrary->initTextRenderingFncs(&t.text, textFlag);
  mLibrary->initDeviceControlFncs(&t.device);
  mLibrary->initDebugFncs(&t.debug);
  mLibrary->initSocketFncs(&t.socket);
  mLibrary->initFrameBufferFncs(&t.frameBuffer);
  mLibrary->initSVGFncs(&t.svg);
  mLibrary->initURLAccessFncs(&t.url);
  mLibrary->initDataAccessFncs(&t.data);
  mLibrary->initKeyInputFncs(&t.keyInput);
  mLibrary->initInlineTextEntryFncs(&t.inlineText);
  mLibrary->initErrorNotifyFncs(&t.error);
  mLibrary->initFlashPlayerControlFncs(&t.playerControl);
  mLibrary->init2DHWBlitFncs(&t.blit);
  mLibrary->initImageFncs(&t.image);
  mLibrary->initFLVFncs(&t.flv);
  mLibrary->initVideoDllFncs(&t.video);
  mLibrary->initMiscFncs(&t.misc);
  // The timer is registered only after all twenty tables are filled.
  mLibrary->registerWithTimer(&mTimer);
  return true;
}

// The value is passed straight to the timer's doTick.
void TestPlayer::Tick(unsigned long value) { mTimer.doTick(value); }

void TestPlayer::Stop() {
  if (mLibrary != nullptr) {
    // The library leaves the timer before it is released, so no tick can reach a released library.
    mLibrary->unRegisterWithTimer(&mTimer);
    mLibrary->release();
    mLibrary = nullptr;
  }
  if (mFactory != nullptr) {
    mFactory->release();
    mFactory = nullptr;
  }
}
