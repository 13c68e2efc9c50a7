// The factory the player obtains and the library object that fills the player's tables.
#pragma once
#include "SIPlayerInterface.h"

class SIInterface;

// Made by getSILibraryFactoryObject. release deletes it, so the player must not use it afterwards.
class CSILibraryFactory : public ISILibraryFactory {
 public:
  int createSILibrary(ISILibrary** out) override;
  int release() override;
};

// initialize makes the hub. release releases the hub and deletes this object, whose destructor
// then frees the hub, so release ends the object's life.
class CSILibrary : public ISILibrary {
 public:
  CSILibrary() = default;
  ~CSILibrary() override;

  void initialize(WMClientInterface* client) override;
  int release() override;
  void reset() override;
  void updateSoundInfo(int count, unsigned long* values) override;
  void initSoundControlFncs(SI_SoundControlFncs* table) override;
  void initFileAccessFncs(SI_FileAccessFncs* table) override;
  void initCharacterEncodingFncs(SI_CharacterEncodingFncs* table) override;
  void initTextRenderingFncs(SI_TextRenderingFncs* table, bool flag) override;
  void initDeviceControlFncs(SI_DeviceControlFncs* table) override;
  void initDebugFncs(SI_DebugFncs* table) override;
  void initSocketFncs(SI_SocketFncs* table) override;
  void initFrameBufferFncs(SI_FrameBufferFncs* table) override;
  void initSVGFncs(SI_SVGFncs* table) override;
  void initURLAccessFncs(SI_URLAccessFncs* table) override;
  void initDataAccessFncs(SI_DataAccessFncs* table) override;
  void initKeyInputFncs(SI_KeyInputFncs* table) override;
  void initInlineTextEntryFncs(SI_InlineTextEntryFncs* table) override;
  void initErrorNotifyFncs(SI_ErrorNotifyFncs* table) override;
  void initFlashPlayerControlFncs(SI_FlashPlayerControlFncs* table) override;
  void init2DHWBlitFncs(SI_2DHWBlitFncs* table) override;
  void initImageFncs(SI_ImageFncs* table) override;
  void initFLVFncs(SI_FLVFncs* table) override;
  void initVideoDllFncs(SI_NativeVideoFncs* table) override;
  void registerWithTimer(GenTimer* timer) override;
  void unRegisterWithTimer(GenTimer* timer) override;
  void deleteAllSharedObjects() override;
  void initMiscFncs(SI_MiscFncs* table) override;

  // Set by initialize even when the hub could not be made.
  WMClientInterface* mClient = nullptr;  // not owned
  // Null until initialize, or when its allocation failed; every forwarding call then does nothing.
  SIInterface* mHub = nullptr;           // owned

 private:
  // Two copies would each delete the same hub.
  CSILibrary(const CSILibrary&) = delete;
  CSILibrary& operator=(const CSILibrary&) = delete;
};
