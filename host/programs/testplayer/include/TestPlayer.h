// A media player of our own for tests: obtains the layer through its factory, lets it fill
// every table (each slot pre-set to a sentinel), calls entries only through the tables, owns
// the timer list and pumps its ticks.
#pragma once
#include <cstddef>
#include <cstdint>

#include "SIPlayerInterface.h"
#include "TestClient.h"
#include "util/GenTimer.h"

struct TestPlayerTables {
  SI_SoundControlFncs sound;
  SI_FileAccessFncs file;
  SI_CharacterEncodingFncs encoding;
  SI_TextRenderingFncs text;
  SI_DeviceControlFncs device;
  SI_DebugFncs debug;
  SI_SocketFncs socket;
  SI_FrameBufferFncs frameBuffer;
  SI_SVGFncs svg;
  SI_URLAccessFncs url;
  SI_DataAccessFncs data;
  SI_KeyInputFncs keyInput;
  SI_InlineTextEntryFncs inlineText;
  SI_ErrorNotifyFncs error;
  SI_FlashPlayerControlFncs playerControl;
  SI_2DHWBlitFncs blit;
  SI_ImageFncs image;
  SI_FLVFncs flv;
  SI_NativeVideoFncs video;
  SI_MiscFncs misc;
};

class TestPlayer {
 public:
  typedef int (*FactoryEntry)(ISILibraryFactory**);
  static constexpr int kCallbackTables = 16;

  explicit TestPlayer(FactoryEntry entry = nullptr);  // null: the linked layer's entry
  ~TestPlayer();

  // The player's order of use up to the first tick: factory, library, initialize, every
  // table, then the timer list. False when the layer refused a step.
  bool Start(bool textFlag = false);
  void Tick(unsigned long value = 0);
  // unRegisterWithTimer, then release of the library object and of the factory.
  void Stop();

  // Slot i of a table pre-set by the player.
  static void* Sentinel(size_t i) { return reinterpret_cast<void*>(uintptr_t{0x5E000000} + i * 8); }
  static void FillSentinels(void* table, size_t bytes);
  template <typename T>
  static void FillSentinels(T& table) {
    FillSentinels(&table, sizeof(T));
  }
  template <typename T>
  static void* Slot(const T& table, size_t i) {
    return reinterpret_cast<void* const*>(&table)[i];
  }

  SIInterface* Hub() { return mClient.mHub; }

  FactoryEntry mEntry;
  void* mCallbackTables[kCallbackTables] = {};
  SI_PlayerObject mPlayer;
  TestClient mClient;
  MM_Object mMovie;
  GenTimer mTimer;
  TestPlayerTables mTables;
  ISILibraryFactory* mFactory = nullptr;
  ISILibrary* mLibrary = nullptr;
};
