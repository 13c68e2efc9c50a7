// The twenty table-filling calls: each writes exactly its table's positions; a null table
// pointer writes nothing, and positions the player owns are left as they were.
#include "library/SIInterface.h"
#include "library/SILibrary.h"

// No table call reads mHub or mClient, so tables can be filled before initialize or after a failed
// hub allocation. Each entry is a static SIInterface function shared by all hubs.
void CSILibrary::initSoundControlFncs(SI_SoundControlFncs* t) {
  // For a null table nothing is written and no error is reported.
  if (t == nullptr) return;
  t->CacheSound = SIInterface::SI_CacheSound;
  t->CreateSoundDecompressor = SIInterface::SI_CreateSoundDecompressor;
  t->CloseStreamSoundDevice = SIInterface::SI_CloseStreamSoundDevice;
  t->DecompressSound = SIInterface::SI_DecompressSound;
  t->DestroySoundDecompressor = SIInterface::SI_DestroySoundDecompressor;
  t->FreeCachedSound = SIInterface::SI_FreeCachedSound;
  t->OpenStreamSoundDevice = SIInterface::SI_OpenStreamSoundDevice;
  t->PlaySound = SIInterface::SI_PlaySound;
  t->PlayCachedSound = SIInterface::SI_PlayCachedSound;
  t->PlayStreamSoundBuffer = SIInterface::SI_PlayStreamSoundBuffer;
  t->SetupSoundDecompressor = SIInterface::SI_SetupSoundDecompressor;
  t->StopSound = SIInterface::SI_StopSound;
  t->PauseSound = SIInterface::SI_PauseSound;
  t->ResumeSound = SIInterface::SI_ResumeSound;
}

// Five file-access entries.
void CSILibrary::initFileAccessFncs(SI_FileAccessFncs* t) {
  if (t == nullptr) return;
  t->OpenFile = SIInterface::SI_OpenFile;
  t->CloseFile = SIInterface::SI_CloseFile;
  t->ReadFile = SIInterface::SI_ReadFile;
  t->GetFileSize = SIInterface::SI_GetFileSize;
  t->SeekFile = SIInterface::SI_SeekFile;
}

// Two conversion entries; the first is the one Deliver calls for clients that ask for UTF-16.
void CSILibrary::initCharacterEncodingFncs(SI_CharacterEncodingFncs* t) {
  if (t == nullptr) return;
  t->ConvertCStringToUTF16String = SIInterface::SI_ConvertCStringToUTF16String;
  t->ConvertUTF16StringToCString = SIInterface::SI_ConvertUTF16StringToCString;
}

// With the flag the player draws with its own fonts: only drawing, metrics and width are
// the layer's. Position 3 is the player's in both forms.
void CSILibrary::initTextRenderingFncs(SI_TextRenderingFncs* t, bool flag) {
  if (t == nullptr) return;
  // Unlike the other tables, this one writes nulls: slots 0, 5, 6 and 7 always, and with the flag
  // also CreateFont, DestroyFont and SelectFont. With the flag true, three layer entries remain;
  // with it false, six.
  t->Slot0 = nullptr;
  t->CreateFont = flag ? nullptr : SIInterface::SI_CreateFont;
  // DeviceTextOut is written in both forms.
  t->DeviceTextOut = SIInterface::SI_DeviceTextOut;
  t->DestroyFont = flag ? nullptr : SIInterface::SI_DestroyFont;
  t->Slot5 = nullptr;
  t->Slot6 = nullptr;
  t->Slot7 = nullptr;
  t->GetFontMetrics = SIInterface::SI_GetFontMetrics;
  t->GetTextWidth = SIInterface::SI_GetTextWidth;
  t->SelectFont = flag ? nullptr : SIInterface::SI_SelectFont;
}

// Thirty entries, covering time, date, device, battery, volume, softkeys, vibration, screen,
// network and caller queries.
void CSILibrary::initDeviceControlFncs(SI_DeviceControlFncs* t) {
  if (t == nullptr) return;
  t->ConvertUTCToLocalTime = SIInterface::SI_ConvertUTCToLocalTime;
  t->ConvertLocalToUTCTime = SIInterface::SI_ConvertLocalToUTCTime;
  t->DoFsCommand = SIInterface::SI_DoFsCommand;
  t->FormatDate = SIInterface::SI_FormatDate;
  t->FormatTimeOfDay = SIInterface::SI_FormatTimeOfDay;
  t->GetBatteryLevel = SIInterface::SI_GetBatteryLevel;
  t->GetDevice = SIInterface::SI_GetDevice;
  t->GetDeviceCapabilities = SIInterface::SI_GetDeviceCapabilities;
  t->GetDeviceID = SIInterface::SI_GetDeviceID;
  t->GetLanguage = SIInterface::SI_GetLanguage;
  t->GetMaxBatteryLevel = SIInterface::SI_GetMaxBatteryLevel;
  t->GetMaxVolumeLevel = SIInterface::SI_GetMaxVolumeLevel;
  t->GetPlatform = SIInterface::SI_GetPlatform;
  t->GetPowerSource = SIInterface::SI_GetPowerSource;
  t->GetUTCTimeStamp = SIInterface::SI_GetUTCTimeStamp;
  t->GetVolumeLevel = SIInterface::SI_GetVolumeLevel;
  t->Launch = SIInterface::SI_Launch;
  t->Quit = SIInterface::SI_Quit;
  t->ResetSoftkeys = SIInterface::SI_ResetSoftkeys;
  t->GetNumberOfSoftkeys = SIInterface::SI_GetNumberOfSoftkeys;
  t->GetSoftkeyLocation = SIInterface::SI_GetSoftkeyLocation;
  t->SetFullScreen = SIInterface::SI_SetFullScreen;
  t->SetSoftkeys = SIInterface::SI_SetSoftkeys;
  t->StartVibrate = SIInterface::SI_StartVibrate;
  t->StopVibrate = SIInterface::SI_StopVibrate;
  t->ExtendBacklightDuration = SIInterface::SI_ExtendBacklightDuration;
  t->GetScreenInfo = SIInterface::SI_GetScreenInfo;
  t->GetNetworkInfo = SIInterface::SI_GetNetworkInfo;
  t->GetNetworkInfoString = SIInterface::SI_GetNetworkInfoString;
  t->GetCallerInfo = SIInterface::SI_GetCallerInfo;
}

// One entry.
void CSILibrary::initDebugFncs(SI_DebugFncs* t) {
  if (t == nullptr) return;
  t->Debug = SIInterface::SI_Debug;
}

// Three socket entries.
void CSILibrary::initSocketFncs(SI_SocketFncs* t) {
  if (t == nullptr) return;
  t->OpenSocket = SIInterface::SI_OpenSocket;
  t->CloseSocket = SIInterface::SI_CloseSocket;
  t->SocketSend = SIInterface::SI_SocketSend;
}

// Two entries: locking and unlocking the frame buffer.
void CSILibrary::initFrameBufferFncs(SI_FrameBufferFncs* t) {
  if (t == nullptr) return;
  t->GetLockedFrameBuffer = SIInterface::SI_GetLockedFrameBuffer;
  t->UnlockFrameBuffer = SIInterface::SI_UnlockFrameBuffer;
}

// Writes nothing, null or not, so the SVG table stays as the player left it.
void CSILibrary::initSVGFncs(SI_SVGFncs*) {}

// Position 4 is the player's.
void CSILibrary::initURLAccessFncs(SI_URLAccessFncs* t) {
  // Six entries; the two FLV ones live in this table rather than in the FLV table.
  if (t == nullptr) return;
  t->GetURL = SIInterface::SI_GetURL;
  t->OpenURLStream = SIInterface::SI_OpenURLStream;
  t->LoadURLStreamBuffer = SIInterface::SI_LoadURLStreamBuffer;
  t->CancelURLStream = SIInterface::SI_CancelURLStream;
  t->SeekURLStreamFLV = SIInterface::SI_SeekURLStreamFLV;
  t->FLVGetBytesLoaded = SIInterface::SI_FLVGetBytesLoaded;
}

// Five storage entries; SIInterface::SetPersistentData, the variant with a quota check, is not
// among them.
void CSILibrary::initDataAccessFncs(SI_DataAccessFncs* t) {
  if (t == nullptr) return;
  t->SetPersistentData = SIInterface::SI_SetPersistentData;
  t->GetPersistentDataSize = SIInterface::SI_GetPersistentDataSize;
  t->GetPersistentData = SIInterface::SI_GetPersistentData;
  t->GetMaxPersistentStorage = SIInterface::SI_GetMaxPersistentStorage;
  t->CancelSharedObjectRequest = SIInterface::SI_CancelSharedObjectRequest;
}

// Writes nothing, so the key input table stays as the player left it.
void CSILibrary::initKeyInputFncs(SI_KeyInputFncs*) {}

// Writes nothing, so the inline text entry table stays as the player left it.
void CSILibrary::initInlineTextEntryFncs(SI_InlineTextEntryFncs*) {}

// One entry.
void CSILibrary::initErrorNotifyFncs(SI_ErrorNotifyFncs* t) {
  if (t == nullptr) return;
  t->NotifyError = SIInterface::SI_NotifyError;
}

// Five entries: the player's memory calls, the frame interval and the background region.
void CSILibrary::initFlashPlayerControlFncs(SI_FlashPlayerControlFncs* t) {
  if (t == nullptr) return;
  t->Free = SIInterface::SI_Free;
  t->GetMaxAvailablePlayerMemory = SIInterface::SI_GetMaxAvailablePlayerMemory;
  t->Malloc = SIInterface::SI_Malloc;
  t->UpdateFrameInterval = SIInterface::SI_UpdateFrameInterval;
  t->UpdateBackgroundRegion = SIInterface::SI_UpdateBackgroundRegion;
}

// Six blit entries.
void CSILibrary::init2DHWBlitFncs(SI_2DHWBlitFncs* t) {
  if (t == nullptr) return;
  t->Blit = SIInterface::SI_2DHWBlit_Blit;
  t->Fill = SIInterface::SI_2DHWBlit_Fill;
  t->CanBlit = SIInterface::SI_2DHWBlit_CanBlit;
  t->FlushBlit = SIInterface::SI_2DHWBlit_FlushBlit;
  t->BMMalloc = SIInterface::SI_2DHWBlit_BMMalloc;
  t->BMFree = SIInterface::SI_2DHWBlit_BMFree;
}

// Two image entries.
void CSILibrary::initImageFncs(SI_ImageFncs* t) {
  if (t == nullptr) return;
  t->GetImageInfo = SIInterface::SI_GetImageInfo;
  t->CancelImageRequest = SIInterface::SI_CancelImageRequest;
}

// One entry; the other FLV calls are in the URL table.
void CSILibrary::initFLVFncs(SI_FLVFncs* t) {
  if (t == nullptr) return;
  t->FLVStatus = SIInterface::SI_FLVStatus;
}

// Two decoder entries.
void CSILibrary::initVideoDllFncs(SI_NativeVideoFncs* t) {
  if (t == nullptr) return;
  t->CreateDecompressor = SIInterface::SI_NativeVideoCreateDecompressor;
  t->DestroyDecompressor = SIInterface::SI_NativeVideoDestroyDecompressor;
}

// One entry.
void CSILibrary::initMiscFncs(SI_MiscFncs* t) {
  if (t == nullptr) return;
  t->GetPluginInfo = SIInterface::SI_GetPluginInfo;
}
