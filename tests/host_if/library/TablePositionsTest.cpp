// Every table-filling call writes exactly its positions: the test player pre-sets each slot to
// a sentinel and compares every slot afterwards.
#include <gtest/gtest.h>

#include <vector>

#include "TestPlayer.h"
#include "library/SIInterface.h"

namespace {
// Expected slot: an entry, null, or kKeep (the player's sentinel stays).
void* const kKeep = reinterpret_cast<void*>(1);

template <typename F>
void* E(F f) {
  // Casts any function pointer to void*, so entries with different signatures fit in one vector;
  // this cast is allowed on POSIX platforms.
  return reinterpret_cast<void*>(f);
}

template <typename T>
void ExpectSlots(const T& table, const std::vector<void*>& expected, const char* name) {
  // The table's size in pointer slots must match the expected list, so a struct that grew or
  // shrank fails before any slot is compared. ASSERT leaves only this helper, not the calling
  // test.
  ASSERT_EQ(sizeof(T) / sizeof(void*), expected.size()) << name;
  for (size_t i = 0; i < expected.size(); ++i) {
    // kKeep is address 1, which no entry can be, and it means slot i must still hold the sentinel
    // the test player wrote there.
    void* want = expected[i] == kKeep ? TestPlayer::Sentinel(i) : expected[i];
    // TestPlayer::Slot reads position i of the table as a raw pointer.
    EXPECT_EQ(want, TestPlayer::Slot(table, i)) << name << " position " << i;
  }
}

typedef SIInterface S;

// textFlag must match the flag passed to Start, since it selects which text slots the library
// fills.
void ExpectAllTables(const TestPlayerTables& t, bool textFlag) {
  ExpectSlots(
      t.sound,
      {E(S::SI_CacheSound), E(S::SI_CreateSoundDecompressor), E(S::SI_CloseStreamSoundDevice), E(S::SI_DecompressSound),
       E(S::SI_DestroySoundDecompressor), E(S::SI_FreeCachedSound), E(S::SI_OpenStreamSoundDevice), E(S::SI_PlaySound),
       E(S::SI_PlayCachedSound), E(S::SI_PlayStreamSoundBuffer), E(S::SI_SetupSoundDecompressor), E(S::SI_StopSound),
       E(S::SI_PauseSound), E(S::SI_ResumeSound)},
      "sound");
  ExpectSlots(t.file,
              {E(S::SI_OpenFile), E(S::SI_CloseFile), E(S::SI_ReadFile), E(S::SI_GetFileSize), E(S::SI_SeekFile)},
              "file");
  ExpectSlots(t.encoding, {E(S::SI_ConvertCStringToUTF16String), E(S::SI_ConvertUTF16StringToCString)}, "encoding");
  // With the fonts flag set, the create, destroy and select font slots are cleared to null and not
  // filled. Slot 3 keeps its sentinel either way.
  if (textFlag) {
    ExpectSlots(t.text,
                {nullptr, nullptr, E(S::SI_DeviceTextOut), kKeep, nullptr, nullptr, nullptr, nullptr,
                 E(S::SI_GetFontMetrics), E(S::SI_GetTextWidth), nullptr},
                "text (flag)");
  } else {
    ExpectSlots(t.text,
                {nullptr, E(S::SI_CreateFont), E(S::SI_DeviceTextOut), kKeep, E(S::SI_DestroyFont), nullptr, nullptr,
                 nullptr, E(S::SI_GetFontMetrics), E(S::SI_GetTextWidth), E(S::SI_SelectFont)},
                "text");
  }
  ExpectSlots(t.device,
              {E(S::SI_ConvertUTCToLocalTime),
               E(S::SI_ConvertLocalToUTCTime),
               E(S::SI_DoFsCommand),
               E(S::SI_FormatDate),
               E(S::SI_FormatTimeOfDay),
               E(S::SI_GetBatteryLevel),
               E(S::SI_GetDevice),
               E(S::SI_GetDeviceCapabilities),
               E(S::SI_GetDeviceID),
               E(S::SI_GetLanguage),
               E(S::SI_GetMaxBatteryLevel),
               E(S::SI_GetMaxVolumeLevel),
               E(S::SI_GetPlatform),
               E(S::SI_GetPowerSource),
               E(S::SI_GetUTCTimeStamp),
               E(S::SI_GetVolumeLevel),
               E(S::SI_Launch),
               E(S::SI_Quit),
               E(S::SI_ResetSoftkeys),
               E(S::SI_GetNumberOfSoftkeys),
               E(S::SI_GetSoftkeyLocation),
               E(S::SI_SetFullScreen),
               E(S::SI_SetSoftkeys),
               E(S::SI_StartVibrate),
               E(S::SI_StopVibrate),
               E(S::SI_ExtendBacklightDuration),
               E(S::SI_GetScreenInfo),
               E(S::SI_GetNetworkInfo),
               E(S::SI_GetNetworkInfoString),
               E(S::SI_GetCallerInfo)},
              "device");
  ExpectSlots(t.debug, {E(S::SI_Debug)}, "debug");
  ExpectSlots(t.socket, {E(S::SI_OpenSocket), E(S::SI_CloseSocket), E(S::SI_SocketSend)}, "socket");
  ExpectSlots(t.frameBuffer, {E(S::SI_GetLockedFrameBuffer), E(S::SI_UnlockFrameBuffer)}, "frame buffer");
  // The SVG, key input and inline text tables are never written: every slot keeps its sentinel.
  ExpectSlots(t.svg, {kKeep, kKeep, kKeep, kKeep}, "svg");
  // URL slot 4 is skipped while the slots on either side of it are filled.
  ExpectSlots(t.url,
              {E(S::SI_GetURL), E(S::SI_OpenURLStream), E(S::SI_LoadURLStreamBuffer), E(S::SI_CancelURLStream), kKeep,
               E(S::SI_SeekURLStreamFLV), E(S::SI_FLVGetBytesLoaded)},
              "url");
  ExpectSlots(t.data,
              {E(S::SI_SetPersistentData), E(S::SI_GetPersistentDataSize), E(S::SI_GetPersistentData),
               E(S::SI_GetMaxPersistentStorage), E(S::SI_CancelSharedObjectRequest)},
              "data");
  ExpectSlots(t.keyInput, {kKeep, kKeep, kKeep, kKeep}, "key input");
  ExpectSlots(t.inlineText, {kKeep, kKeep, kKeep, kKeep}, "inline text");
  ExpectSlots(t.error, {E(S::SI_NotifyError)}, "error");
  ExpectSlots(t.playerControl,
              {E(S::SI_Free), E(S::SI_GetMaxAvailablePlayerMemory), E(S::SI_Malloc), E(S::SI_UpdateFrameInterval),
               E(S::SI_UpdateBackgroundRegion)},
              "player control");
  ExpectSlots(t.blit,
              {E(S::SI_2DHWBlit_Blit), E(S::SI_2DHWBlit_Fill), E(S::SI_2DHWBlit_CanBlit), E(S::SI_2DHWBlit_FlushBlit),
               E(S::SI_2DHWBlit_BMMalloc), E(S::SI_2DHWBlit_BMFree)},
              "blit");
  ExpectSlots(t.image, {E(S::SI_GetImageInfo), E(S::SI_CancelImageRequest)}, "image");
  ExpectSlots(t.flv, {E(S::SI_FLVStatus)}, "flv");
  ExpectSlots(t.video, {E(S::SI_NativeVideoCreateDecompressor), E(S::SI_NativeVideoDestroyDecompressor)}, "video");
  ExpectSlots(t.misc, {E(S::SI_GetPluginInfo)}, "misc");
}
}  // namespace

TEST(LibraryTables, EveryCallWritesExactlyItsPositions) {
  TestPlayer player;
  // Start's argument is the player's fonts flag.
  ASSERT_TRUE(player.Start(false));
  ExpectAllTables(player.mTables, false);
}

TEST(LibraryTables, TextTableWithThePlayersFontsFlag) {
  TestPlayer player;
  ASSERT_TRUE(player.Start(true));
  ExpectAllTables(player.mTables, true);
}

// Each init call given a null table must return without writing anything.
TEST(LibraryTables, NullTablesWriteNothing) {
  TestPlayer player;
  ASSERT_TRUE(player.Start());
  ISILibrary* lib = player.mLibrary;
  lib->initSoundControlFncs(nullptr);
  lib->initFileAccessFncs(nullptr);
  lib->initCharacterEncodingFncs(nullptr);
  lib->initTextRenderingFncs(nullptr, false);
  lib->initTextRenderingFncs(nullptr, true);
  lib->initDeviceControlFncs(nullptr);
  lib->initDebugFncs(nullptr);
  lib->initSocketFncs(nullptr);
  lib->initFrameBufferFncs(nullptr);
  lib->initSVGFncs(nullptr);
  lib->initURLAccessFncs(nullptr);
  lib->initDataAccessFncs(nullptr);
  lib->initKeyInputFncs(nullptr);
  lib->initInlineTextEntryFncs(nullptr);
  lib->initErrorNotifyFncs(nullptr);
  lib->initFlashPlayerControlFncs(nullptr);
  lib->init2DHWBlitFncs(nullptr);
  lib->initImageFncs(nullptr);
  lib->initFLVFncs(nullptr);
  lib->initVideoDllFncs(nullptr);
  lib->initMiscFncs(nullptr);
  // The tables still hold what Start wrote, which shows no call wrote through a null pointer.
  ExpectAllTables(player.mTables, false);  // unchanged, nothing crashed
}
