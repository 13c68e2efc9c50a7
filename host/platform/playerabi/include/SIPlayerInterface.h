// The media player's side of the platform layer: the records that cross every table entry,
// the tables of platform functions the layer fills, the player's client object, and the
// factory and library interfaces the player calls. Fields are in the player's order with
// natural types (pointer-sized where a pointer is held); slot order is the interface.
#pragma once
#include <cstdint>

#include "PluginInterface.h"

class GenTimer;
class SIInterface;
class WMClientInterface;
struct ExtensionInterface;
struct IVideoDecompressorInstance;

// ---- Records ----

// The player's per-movie object: first argument of every entry.
struct MM_Object {
  void** mCallbackTables;      // the player's callback tables (see SI_PlayerObject)
  WMClientInterface* mClient;  // the client of the player that owns the movie
};

// What the client's player query returns: its first word points to the callback tables.
struct SI_PlayerObject {
  void** mCallbackTables;
};

// Indexes into the player's callback tables.
enum SI_CallbackTableIndex {
  kSICallbacksStream = 3,
  kSICallbacksDataAccess = 4,
  kSICallbacksSound = 7,
  kSICallbacksSocket = 13,
  kSICallbacksImage = 14,
};

// The player's string sink; both operations take the record itself first.
struct FI_ReturnString {
  void (*SetFromCString)(FI_ReturnString* self, const char* text);
  void (*SetFromUTF16)(FI_ReturnString* self, const unsigned short* text, int zero);
};

// A text argument.
struct FI_Text {
  const void* mChars;
  int mEncoding;  // 2: UTF-16; anything else: 8-bit
  int mLength;    // in characters
};
enum { kFI_EncodingUTF16 = 2 };

// A 64-bit count; times are milliseconds since 1970-01-01 00:00 UTC.
struct FI_LargeInteger {
  uint32_t mLow;
  uint32_t mHigh;
};

// The plug-in records (PluginInfo and the rest) are declared in PluginInterface.h.

typedef int FI_FileMode;
typedef int FI_BitmapPixelFormat;

// Opening a socket: the layer fills the handle.
struct FI_SocketConnectionInfo {
  uint32_t mHandle;
  uint32_t mReserved;
  const char* mHost;  // name or dotted address; null for the local host
  uint16_t mPort;
  uint16_t mResolve;  // non-zero: report the resolved address
};

// A resolved address (24 bytes, made by the layer).
struct FI_IpInfo {
  uint8_t mAddress[4];  // dotted order
  uint8_t mReserved[12];
  uint32_t mZero;
  uint32_t mPort;
};
static_assert(sizeof(FI_IpInfo) == 24, "the player reads 24 bytes");

// A buffer of network bytes, handed over by the player to be filled or sent.
struct FI_NetworkBufferInfo {
  unsigned char* mData;
  uint32_t mCapacity;
  uint32_t mCount;  // bytes filled
  uint32_t mFlags;  // kFI_KeepAfterClose: keep a stream for seeking once it has closed
};
enum { kFI_KeepAfterClose = 4 };

// The player's socket callbacks (callback table kSICallbacksSocket).
struct SI_SocketCallbacks {
  void (*Data)(SI_PlayerObject* player, uint32_t handle, FI_NetworkBufferInfo* buffer, int zero);
  void (*Status)(SI_PlayerObject* player, uint32_t handle, unsigned short status, short error);
  void (*Resolved)(SI_PlayerObject* player, uint32_t handle, FI_IpInfo* address);
};
enum { kSISocketConnected = 0, kSISocketClosed = 1, kSISocketFailed = 2 };

// Records that later parts of the layer read; opaque until then.
struct FI_StreamSoundInfo;
struct FI_StreamSoundDecompressorInfo;
struct FI_FontInfo;
struct FI_TextInfo;
struct FI_PlayerEventInfo;
struct FI_GetURLCallInfo;
struct FI_URLStreamInfo;
struct FI_Rect;
struct FI_BlitOp;
struct FI_FillOp;
struct FI_BlitTransformation;
struct FI_ImageData;

// A table position whose type is the player's own (the layer writes null or nothing there).
typedef void* SI_PlayerSlot;

// ---- Tables of platform functions ----

struct SI_SoundControlFncs {
  short (*CacheSound)(MM_Object*, void*, unsigned long, unsigned long*);
  void* (*CreateSoundDecompressor)(MM_Object*, FI_StreamSoundInfo*, unsigned long);
  void (*CloseStreamSoundDevice)(MM_Object*);
  long (*DecompressSound)(MM_Object*, void*, void*, unsigned long);
  void (*DestroySoundDecompressor)(MM_Object*, void*);
  void (*FreeCachedSound)(MM_Object*, unsigned long);
  short (*OpenStreamSoundDevice)(MM_Object*);
  short (*PlaySound)(MM_Object*, void*, unsigned long, unsigned long);
  short (*PlayCachedSound)(MM_Object*, unsigned long, unsigned long);
  short (*PlayStreamSoundBuffer)(MM_Object*, void*);
  short (*SetupSoundDecompressor)(MM_Object*, void*, FI_StreamSoundDecompressorInfo*);
  void (*StopSound)(MM_Object*);
  void (*PauseSound)(MM_Object*);
  void (*ResumeSound)(MM_Object*);
};

struct SI_FileAccessFncs {
  short (*OpenFile)(MM_Object*, const char*, FI_FileMode, void**);
  int (*CloseFile)(MM_Object*, void*);
  long (*ReadFile)(MM_Object*, void*, unsigned char*, unsigned long);
  long (*GetFileSize)(MM_Object*, void*);
  short (*SeekFile)(MM_Object*, void*, long, unsigned short);
};

struct SI_CharacterEncodingFncs {
  short (*ConvertCStringToUTF16String)(MM_Object*, const char*, FI_ReturnString*);
  short (*ConvertUTF16StringToCString)(MM_Object*, const unsigned short*, FI_ReturnString*);
};

struct SI_TextRenderingFncs {
  SI_PlayerSlot Slot0;
  short (*CreateFont)(MM_Object*, const FI_FontInfo*, void**);
  short (*DeviceTextOut)(MM_Object*, unsigned short, const FI_Text*, FI_TextInfo*, void*, int, int);
  SI_PlayerSlot Slot3;
  short (*DestroyFont)(MM_Object*, void*);
  SI_PlayerSlot Slot5;
  SI_PlayerSlot Slot6;
  SI_PlayerSlot Slot7;
  int (*GetFontMetrics)(MM_Object*, unsigned short, short*, short*, unsigned short*);
  short (*GetTextWidth)(MM_Object*, unsigned short, const FI_Text*, unsigned long*);
  short (*SelectFont)(MM_Object*, void*);
};

struct SI_DeviceControlFncs {
  short (*ConvertUTCToLocalTime)(MM_Object*, const FI_LargeInteger*, FI_LargeInteger*);
  short (*ConvertLocalToUTCTime)(MM_Object*, const FI_LargeInteger*, FI_LargeInteger*);
  short (*DoFsCommand)(MM_Object*, const FI_Text*, const FI_Text*, FI_PlayerEventInfo*);
  short (*FormatDate)(MM_Object*, const FI_LargeInteger*, unsigned long, FI_ReturnString*);
  short (*FormatTimeOfDay)(MM_Object*, const FI_LargeInteger*, unsigned long, FI_ReturnString*);
  short (*GetBatteryLevel)(MM_Object*);
  short (*GetDevice)(MM_Object*, unsigned char*);
  long (*GetDeviceCapabilities)(MM_Object*);
  short (*GetDeviceID)(MM_Object*, unsigned char*);
  short (*GetLanguage)(MM_Object*, unsigned char*);
  short (*GetMaxBatteryLevel)(MM_Object*);
  short (*GetMaxVolumeLevel)(MM_Object*);
  short (*GetPlatform)(MM_Object*, unsigned char*);
  short (*GetPowerSource)(MM_Object*);
  short (*GetUTCTimeStamp)(MM_Object*, FI_LargeInteger*);
  short (*GetVolumeLevel)(MM_Object*);
  short (*Launch)(MM_Object*, unsigned short, const FI_Text**, FI_PlayerEventInfo*, short);
  short (*Quit)(MM_Object*, FI_PlayerEventInfo*);
  short (*ResetSoftkeys)(MM_Object*);
  short (*GetNumberOfSoftkeys)(MM_Object*);
  short (*GetSoftkeyLocation)(MM_Object*);
  short (*SetFullScreen)(MM_Object*, unsigned short);
  short (*SetSoftkeys)(MM_Object*, unsigned short, const FI_Text**);
  short (*StartVibrate)(MM_Object*, unsigned short, unsigned short, unsigned short);
  short (*StopVibrate)(MM_Object*);
  short (*ExtendBacklightDuration)(MM_Object*, unsigned short);
  short (*GetScreenInfo)(MM_Object*, unsigned short*, unsigned short*, unsigned short*);
  short (*GetNetworkInfo)(MM_Object*, unsigned short, long*);
  short (*GetNetworkInfoString)(MM_Object*, unsigned short, FI_ReturnString*);
  short (*GetCallerInfo)(MM_Object*, FI_ReturnString*, FI_ReturnString*);
};

struct SI_DebugFncs {
  void (*Debug)(MM_Object*, const char*, long);
};

struct SI_SocketFncs {
  short (*OpenSocket)(MM_Object*, FI_SocketConnectionInfo*, const FI_PlayerEventInfo*);
  short (*CloseSocket)(MM_Object*, unsigned long);
  short (*SocketSend)(MM_Object*, unsigned long, FI_NetworkBufferInfo*);
};

struct SI_FrameBufferFncs {
  unsigned char* (*GetLockedFrameBuffer)(MM_Object*);
  void (*UnlockFrameBuffer)(MM_Object*, unsigned char*);
};

// Tables the layer leaves as the player set them.
struct SI_SVGFncs {
  SI_PlayerSlot Slots[4];
};
struct SI_KeyInputFncs {
  SI_PlayerSlot Slots[4];
};
struct SI_InlineTextEntryFncs {
  SI_PlayerSlot Slots[4];
};

struct SI_URLAccessFncs {
  short (*GetURL)(MM_Object*, FI_GetURLCallInfo*);
  short (*OpenURLStream)(MM_Object*, FI_URLStreamInfo*, unsigned short);
  void (*LoadURLStreamBuffer)(MM_Object*, unsigned short, FI_NetworkBufferInfo*);
  void (*CancelURLStream)(MM_Object*, unsigned short);
  SI_PlayerSlot Slot4;
  short (*SeekURLStreamFLV)(MM_Object*, unsigned short, unsigned int, FI_NetworkBufferInfo*);
  unsigned long (*FLVGetBytesLoaded)(MM_Object*, unsigned short);
};

struct SI_DataAccessFncs {
  short (*SetPersistentData)(MM_Object*, const char*, const char*, const unsigned char*, unsigned long, unsigned long);
  short (*GetPersistentDataSize)(MM_Object*, const char*, const char*, unsigned long);
  short (*GetPersistentData)(MM_Object*, const char*, const char*, unsigned char*, unsigned long, unsigned long);
  short (*GetMaxPersistentStorage)(MM_Object*, const char*, unsigned long*);
  void (*CancelSharedObjectRequest)(MM_Object*, unsigned long);
};

struct SI_ErrorNotifyFncs {
  short (*NotifyError)(MM_Object*, short);
};

struct SI_FlashPlayerControlFncs {
  void (*Free)(MM_Object*, void*);
  unsigned long (*GetMaxAvailablePlayerMemory)(MM_Object*);
  void* (*Malloc)(MM_Object*, unsigned short);
  int (*UpdateFrameInterval)(MM_Object*, unsigned long);
  short (*UpdateBackgroundRegion)(MM_Object*, FI_Rect*, unsigned short);
};

struct SI_2DHWBlitFncs {
  short (*Blit)(MM_Object*, FI_BlitOp*);
  short (*Fill)(MM_Object*, FI_FillOp*);
  short (*CanBlit)(MM_Object*, FI_BlitTransformation*);
  void (*FlushBlit)(MM_Object*);
  void* (*BMMalloc)(MM_Object*, FI_BitmapPixelFormat, int, int, long*, void**);
  void (*BMFree)(MM_Object*, char*, void*);
};

struct SI_ImageFncs {
  short (*GetImageInfo)(MM_Object*, unsigned long, const FI_ImageData*);
  short (*CancelImageRequest)(MM_Object*, unsigned long);
};

struct SI_FLVFncs {
  void (*FLVStatus)(MM_Object*, const char*);
};

struct SI_NativeVideoFncs {
  IVideoDecompressorInstance* (*CreateDecompressor)(MM_Object*, void*, unsigned long);
  void (*DestroyDecompressor)(MM_Object*, IVideoDecompressorInstance*);
};

struct SI_MiscFncs {
  PluginInfo* (*GetPluginInfo)(MM_Object*, ExtensionInterface*);
};

// ---- The player's client object (virtual operations in table order) ----

class WMClientInterface {
 public:
  virtual ~WMClientInterface() {}  // the two leading slots
  virtual void Trace(const char* text) = 0;
  virtual SI_PlayerObject* GetPlayer() = 0;
  virtual void* GetFrameBuffer() = 0;
  virtual void Unused5() = 0;
  virtual int CapabilityA() = 0;
  virtual int CapabilityB() = 0;
  virtual unsigned short GetScreenQuery() = 0;
  virtual short GetNumberOfSoftkeys() = 0;
  virtual short ExtendBacklightDuration(unsigned short duration) = 0;
  virtual short GetSoftkeyLocation() = 0;
  virtual short GetPowerSource() = 0;
  virtual const char* GetDeviceID() = 0;
  virtual int SharedObjectsAllowed() = 0;
  virtual void GetStorageLimits(unsigned long* first, unsigned long* namespaceQuota) = 0;
  virtual const char* GetDecompressorLibrary(FI_StreamSoundInfo* info) = 0;
  virtual const char* GetOutputLibrary() = 0;
  virtual void GetURL(FI_GetURLCallInfo* info) = 0;
  virtual short NotifyError(short code) = 0;
  virtual void Unused20() = 0;
  virtual int UpdateFrameInterval(unsigned long milliseconds) = 0;
  virtual void AttachInterface(SIInterface* hub) = 0;
  virtual SIInterface* GetInterface() = 0;
  virtual unsigned long URLQuery(const char* finalURL) = 0;
  virtual void Unused25() = 0;
  virtual void SetFullScreen(unsigned short flag) = 0;
  virtual void GetScreenSize(unsigned short* width, unsigned short* height) = 0;
  virtual int GetStringEncoding() = 0;
  virtual void Quit() = 0;
  virtual unsigned long GetMemoryLimit() = 0;
  virtual void SetHighWater(unsigned long total) = 0;
  virtual unsigned long GetHighWater() = 0;
  virtual void OutOfMemory() = 0;
  virtual const char* GetLanguage() = 0;
};

// ---- Factory and library object (virtual operations in slot order) ----

class ISILibrary {
 public:
  virtual ~ISILibrary() {}
  virtual void initialize(WMClientInterface* client) = 0;
  virtual int release() = 0;
  virtual void reset() = 0;
  virtual void updateSoundInfo(int count, unsigned long* values) = 0;
  virtual void initSoundControlFncs(SI_SoundControlFncs* table) = 0;
  virtual void initFileAccessFncs(SI_FileAccessFncs* table) = 0;
  virtual void initCharacterEncodingFncs(SI_CharacterEncodingFncs* table) = 0;
  virtual void initTextRenderingFncs(SI_TextRenderingFncs* table, bool flag) = 0;
  virtual void initDeviceControlFncs(SI_DeviceControlFncs* table) = 0;
  virtual void initDebugFncs(SI_DebugFncs* table) = 0;
  virtual void initSocketFncs(SI_SocketFncs* table) = 0;
  virtual void initFrameBufferFncs(SI_FrameBufferFncs* table) = 0;
  virtual void initSVGFncs(SI_SVGFncs* table) = 0;
  virtual void initURLAccessFncs(SI_URLAccessFncs* table) = 0;
  virtual void initDataAccessFncs(SI_DataAccessFncs* table) = 0;
  virtual void initKeyInputFncs(SI_KeyInputFncs* table) = 0;
  virtual void initInlineTextEntryFncs(SI_InlineTextEntryFncs* table) = 0;
  virtual void initErrorNotifyFncs(SI_ErrorNotifyFncs* table) = 0;
  virtual void initFlashPlayerControlFncs(SI_FlashPlayerControlFncs* table) = 0;
  virtual void init2DHWBlitFncs(SI_2DHWBlitFncs* table) = 0;
  virtual void initImageFncs(SI_ImageFncs* table) = 0;
  virtual void initFLVFncs(SI_FLVFncs* table) = 0;
  virtual void initVideoDllFncs(SI_NativeVideoFncs* table) = 0;
  virtual void registerWithTimer(GenTimer* timer) = 0;
  virtual void unRegisterWithTimer(GenTimer* timer) = 0;
  virtual void deleteAllSharedObjects() = 0;
  virtual void initMiscFncs(SI_MiscFncs* table) = 0;
};

class ISILibraryFactory {
 public:
  virtual ~ISILibraryFactory() {}
  virtual int createSILibrary(ISILibrary** out) = 0;
  virtual int release() = 0;
};
