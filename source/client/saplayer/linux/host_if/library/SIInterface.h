// The per-player hub: owns the layer's working objects and holds, as static members, every
// entry the library object writes into the player's tables.
#pragma once
#include <hostif/HostIfExport.h>
#include "SIPlayerInterface.h"

class GenTimer;
class ImageDecoder;
class PersistentStorageHandler;
class SocketHandler;
class SoundObject;
class StreamObject;
class UnixFont;

// One hub per library object. It owns the sound, stream, storage, image and socket objects and
// keeps them in the player's timer list while registered. The SI_ entries are static and take the
// movie rather than a hub; FromMovie is the route from a movie to its hub.
class SIInterface {
 public:
  // Also counts the hub in gNumberSIInterface and starts the font state; the working objects are
  // made later by initialize.
  SIInterface();
  // Releases first, so the owned objects leave the timer list before they are freed.
  ~SIInterface();

  // Call before initSoundObject and before registering with a timer: the first uses the client it
  // sets, the second the objects it makes.
  void initialize(WMClientInterface* client);
  // Replaces the sound object. The two codes go straight to SoundObject::Initialize; CSILibrary
  // passes 0 and 0.
  void initSoundObject(int rateCode, int channelCode);
  // Creates the handler on the first call, so a non-null result is owned by the hub and freed by
  // release.
  PersistentStorageHandler* getPersistentStorageHandler();
  // Registering with a second list first leaves the earlier one; the list in use is recorded in
  // mTimer.
  void registerWithTimer(GenTimer* timer);
  void unRegisterWithTimer(GenTimer* timer);
  // Resets stream and storage state without freeing anything, unlike release.
  void cleanup();
  // Can be called more than once, since everything it frees is set to null.
  void release();
  void deletePersistentObjects();
  // Does nothing when there is no sound object.
  void updateSoundInfo(int count, unsigned long* values);

  // The hub of a movie's player (through its client), or null.
  static SIInterface* FromMovie(MM_Object* movie);
  // The movie's mClient, or null for a null movie; it does not check that the client has a hub.
  static WMClientInterface* ClientOf(MM_Object* movie);
  // Passes the text to the movie's client trace operation when there is a client.
  static void Trace(MM_Object* movie, const char* text);
  // Hands a text to the player's sink: as UTF-16 when the client asks for it, else 8-bit.
  static void Deliver(MM_Object* movie, FI_ReturnString* sink, const char* text);

  // Seconds between local time and UTC; 0, and nothing sets it.
  HOSTIF_API static int secDiffFromUTC;

  // Sound control.
  static short SI_CacheSound(MM_Object*, void*, unsigned long, unsigned long*);
  // All fourteen sound entries are written by CSILibrary::initSoundControlFncs into
  // SI_SoundControlFncs.
  static void* SI_CreateSoundDecompressor(MM_Object*, FI_StreamSoundInfo*, unsigned long);
  static void SI_CloseStreamSoundDevice(MM_Object*);
  static long SI_DecompressSound(MM_Object*, void*, void*, unsigned long);
  static void SI_DestroySoundDecompressor(MM_Object*, void*);
  static void SI_FreeCachedSound(MM_Object*, unsigned long);
  static short SI_OpenStreamSoundDevice(MM_Object*);
  static short SI_PlaySound(MM_Object*, void*, unsigned long, unsigned long);
  static short SI_PlayCachedSound(MM_Object*, unsigned long, unsigned long);
  static short SI_PlayStreamSoundBuffer(MM_Object*, void*);
  static short SI_SetupSoundDecompressor(MM_Object*, void*, FI_StreamSoundDecompressorInfo*);
  static void SI_StopSound(MM_Object*);
  static void SI_PauseSound(MM_Object*);
  static void SI_ResumeSound(MM_Object*);

  // File access and character encoding.
  static short SI_OpenFile(MM_Object*, const char*, FI_FileMode, void**);
  // The five file entries go to SI_FileAccessFncs. The two conversion entries below go to
  // SI_CharacterEncodingFncs, and Deliver calls the C-string-to-UTF-16 one for clients that ask
  // for UTF-16.
  static int SI_CloseFile(MM_Object*, void*);
  static long SI_ReadFile(MM_Object*, void*, unsigned char*, unsigned long);
  static long SI_GetFileSize(MM_Object*, void*);
  static short SI_SeekFile(MM_Object*, void*, long, unsigned short);
  static short SI_ConvertCStringToUTF16String(MM_Object*, const char*, FI_ReturnString*);
  static short SI_ConvertUTF16StringToCString(MM_Object*, const unsigned short*, FI_ReturnString*);

  // Device text.
  static short SI_CreateFont(MM_Object*, const FI_FontInfo*, void**);
  // With the text-rendering flag set, only DeviceTextOut, GetFontMetrics and GetTextWidth reach
  // the player's table; CreateFont, DestroyFont and SelectFont are written as null.
  static short SI_DeviceTextOut(MM_Object*, unsigned short, const FI_Text*, FI_TextInfo*, void*, int, int);
  static short SI_DestroyFont(MM_Object*, void*);
  static int SI_GetFontMetrics(MM_Object*, unsigned short, short*, short*, unsigned short*);
  static short SI_GetTextWidth(MM_Object*, unsigned short, const FI_Text*, unsigned long*);
  static short SI_SelectFont(MM_Object*, void*);

  // Device control.
  static short SI_ConvertUTCToLocalTime(MM_Object*, const FI_LargeInteger*, FI_LargeInteger*);
  // All thirty device-control entries, from these two time conversions through GetCallerInfo, are
  // written into SI_DeviceControlFncs.
  static short SI_ConvertLocalToUTCTime(MM_Object*, const FI_LargeInteger*, FI_LargeInteger*);
  static short SI_DoFsCommand(MM_Object*, const FI_Text*, const FI_Text*, FI_PlayerEventInfo*);
  static short SI_FormatDate(MM_Object*, const FI_LargeInteger*, unsigned long, FI_ReturnString*);
  static short SI_FormatTimeOfDay(MM_Object*, const FI_LargeInteger*, unsigned long, FI_ReturnString*);
  static short SI_GetBatteryLevel(MM_Object*);
  static short SI_GetDevice(MM_Object*, unsigned char*);
  static long SI_GetDeviceCapabilities(MM_Object*);
  static short SI_GetDeviceID(MM_Object*, unsigned char*);
  static short SI_GetLanguage(MM_Object*, unsigned char*);
  static short SI_GetMaxBatteryLevel(MM_Object*);
  static short SI_GetMaxVolumeLevel(MM_Object*);
  static short SI_GetPlatform(MM_Object*, unsigned char*);
  static short SI_GetPowerSource(MM_Object*);
  static short SI_GetUTCTimeStamp(MM_Object*, FI_LargeInteger*);
  static short SI_GetVolumeLevel(MM_Object*);
  static short SI_Launch(MM_Object*, unsigned short, const FI_Text**, FI_PlayerEventInfo*, short);
  static short SI_Quit(MM_Object*, FI_PlayerEventInfo*);
  static short SI_ResetSoftkeys(MM_Object*);
  static short SI_GetNumberOfSoftkeys(MM_Object*);
  static short SI_GetSoftkeyLocation(MM_Object*);
  static short SI_SetFullScreen(MM_Object*, unsigned short);
  static short SI_SetSoftkeys(MM_Object*, unsigned short, const FI_Text**);
  static short SI_StartVibrate(MM_Object*, unsigned short, unsigned short, unsigned short);
  static short SI_StopVibrate(MM_Object*);
  static short SI_ExtendBacklightDuration(MM_Object*, unsigned short);
  static short SI_GetScreenInfo(MM_Object*, unsigned short*, unsigned short*, unsigned short*);
  static short SI_GetNetworkInfo(MM_Object*, unsigned short, long*);
  static short SI_GetNetworkInfoString(MM_Object*, unsigned short, FI_ReturnString*);
  static short SI_GetCallerInfo(MM_Object*, FI_ReturnString*, FI_ReturnString*);

  // Debug, errors and player memory.
  static void SI_Debug(MM_Object*, const char*, long);
  // SI_Debug goes to the debug table and SI_NotifyError to the error table. The five entries from
  // SI_Free onward go to the player-control table.
  static short SI_NotifyError(MM_Object*, short);
  static void SI_Free(MM_Object*, void*);
  static unsigned long SI_GetMaxAvailablePlayerMemory(MM_Object*);
  static void* SI_Malloc(MM_Object*, unsigned short);
  static int SI_UpdateFrameInterval(MM_Object*, unsigned long);
  static short SI_UpdateBackgroundRegion(MM_Object*, FI_Rect*, unsigned short);

  // Sockets.
  static short SI_OpenSocket(MM_Object*, FI_SocketConnectionInfo*, const FI_PlayerEventInfo*);
  // The three socket entries go to SI_SocketFncs.
  static short SI_CloseSocket(MM_Object*, unsigned long);
  static short SI_SocketSend(MM_Object*, unsigned long, FI_NetworkBufferInfo*);

  // Frame buffer and blits.
  static unsigned char* SI_GetLockedFrameBuffer(MM_Object*);
  // The first two entries go to the frame-buffer table, and the six 2DHWBlit entries to
  // SI_2DHWBlitFncs.
  static void SI_UnlockFrameBuffer(MM_Object*, unsigned char*);
  static short SI_2DHWBlit_Blit(MM_Object*, FI_BlitOp*);
  static short SI_2DHWBlit_Fill(MM_Object*, FI_FillOp*);
  static short SI_2DHWBlit_CanBlit(MM_Object*, FI_BlitTransformation*);
  static void SI_2DHWBlit_FlushBlit(MM_Object*);
  static void* SI_2DHWBlit_BMMalloc(MM_Object*, FI_BitmapPixelFormat, int, int, long*, void**);
  static void SI_2DHWBlit_BMFree(MM_Object*, char*, void*);

  // URL streams.
  static short SI_GetURL(MM_Object*, FI_GetURLCallInfo*);
  // All six URL entries go to SI_URLAccessFncs, the two FLV ones included.
  static short SI_OpenURLStream(MM_Object*, FI_URLStreamInfo*, unsigned short);
  static void SI_LoadURLStreamBuffer(MM_Object*, unsigned short, FI_NetworkBufferInfo*);
  static void SI_CancelURLStream(MM_Object*, unsigned short);
  static short SI_SeekURLStreamFLV(MM_Object*, unsigned short, unsigned int, FI_NetworkBufferInfo*);
  static unsigned long SI_FLVGetBytesLoaded(MM_Object*, unsigned short);

  // Shared-object storage.
  static short SI_SetPersistentData(MM_Object*, const char*, const char*, const unsigned char*, unsigned long,
                                    unsigned long);
  // These five go to SI_DataAccessFncs. SetPersistentData below is written by none of the table
  // calls.
  static short SI_GetPersistentDataSize(MM_Object*, const char*, const char*, unsigned long);
  static short SI_GetPersistentData(MM_Object*, const char*, const char*, unsigned char*, unsigned long, unsigned long);
  static short SI_GetMaxPersistentStorage(MM_Object*, const char*, unsigned long*);
  static void SI_CancelSharedObjectRequest(MM_Object*, unsigned long);
  // As SI_SetPersistentData; a zero quota check writes without looking at the quota.
  static short SetPersistentData(MM_Object*, const char*, const char*, const unsigned char*, unsigned long,
                                 unsigned long, int quotaCheck);

  // Images, video decoders and plug-ins.
  static short SI_GetImageInfo(MM_Object*, unsigned long, const FI_ImageData*);
  // The image entries go to SI_ImageFncs and SI_FLVStatus to SI_FLVFncs. The two decoder entries
  // go to SI_NativeVideoFncs, and SI_GetPluginInfo to SI_MiscFncs.
  static short SI_CancelImageRequest(MM_Object*, unsigned long);
  static void SI_FLVStatus(MM_Object*, const char*);
  static IVideoDecompressorInstance* SI_NativeVideoCreateDecompressor(MM_Object*, void*, unsigned long);
  static void SI_NativeVideoDestroyDecompressor(MM_Object*, IVideoDecompressorInstance*);
  static PluginInfo* SI_GetPluginInfo(MM_Object*, ExtensionInterface*);

  // Left as it is by initialize, release and the destructor alike.
  UnixFont* mSelectedFont = nullptr;                    // not owned
  // Replaced by initSoundObject and freed by release. It is null before initSoundObject or after a
  // failed allocation.
  SoundObject* mSoundObject = nullptr;                  // owned
  StreamObject* mStreamObject = nullptr;                // owned
  // Made by getPersistentStorageHandler, registerWithTimer or deletePersistentObjects. release
  // frees it after its pending requests are handled.
  PersistentStorageHandler* mStorageHandler = nullptr;  // owned, made on first use
  // Set by initialize, and only when it is given a non-null client.
  WMClientInterface* mClient = nullptr;                 // not owned
  ImageDecoder* mImageDecoder = nullptr;                // owned
  SocketHandler* mSocketHandler = nullptr;              // owned
  // Set by registerWithTimer and cleared by unRegisterWithTimer on the same list. release uses it
  // to leave the list before freeing.
  GenTimer* mTimer = nullptr;                           // the player's timer list while registered

 private:
  // A copy would free the same objects twice and leave the client attached to only one of them.
  SIInterface(const SIInterface&) = delete;
  SIInterface& operator=(const SIInterface&) = delete;
};
