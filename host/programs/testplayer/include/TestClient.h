// The test player's client object: every answer settable, every call recorded.
#pragma once
#include <string>
#include <vector>

#include "SIPlayerInterface.h"

// Each query returns a public field that tests set beforehand. Each notifying call appends its
// argument to a record vector or bumps a counter.
class TestClient : public WMClientInterface {
 public:
  // The player defaults to null, and GetPlayer returns whatever was passed.
  explicit TestClient(SI_PlayerObject* player = nullptr) : mPlayer(player) {}

  // Answers.
  SI_PlayerObject* mPlayer;
  // Returned as is by GetFrameBuffer. It is null unless a test sets it.
  void* mFrameBuffer = nullptr;
  int mCapabilityA = 0;
  int mCapabilityB = 0;
  unsigned short mScreenQuery = 0;
  short mSoftkeys = 0;
  short mBacklightAnswer = 0;
  short mSoftkeyLocation = 0;
  short mPowerSource = 0;
  std::string mDeviceID = "test-device";
  int mSharedObjectsAllowed = 1;
  // Index 0 answers the first output of GetStorageLimits, and index 1 answers namespaceQuota.
  unsigned long mStorageLimits[2] = {0, 0};
  const char* mDecompressorLibrary = nullptr;
  short mErrorAnswer = 0;
  int mFrameIntervalAnswer = 0;
  unsigned long mURLQueryAnswer = 0;
  unsigned short mScreenWidth = 0;
  unsigned short mScreenHeight = 0;
  int mStringEncoding = 0;
  unsigned long mMemoryLimit = 0;
  unsigned long mHighWater = 0;
  std::string mLanguage = "en";
  bool mHideInterface = false;  // get-interface answers null

  // Records.
  std::vector<std::string> mTraces;
  // One entry is kept per NotifyError call, in call order.
  std::vector<short> mErrors;
  std::vector<unsigned long> mFrameIntervals;
  std::vector<unsigned short> mFullScreen;
  std::vector<unsigned short> mBacklight;
  // Every SetHighWater total is kept here. mHighWater keeps only the last one.
  std::vector<unsigned long> mHighWaterCalls;
  int mQuitCount = 0;
  int mOutOfMemoryCount = 0;
  int mAttachCount = 0;
  // Set by AttachInterface. GetInterface returns it unless mHideInterface is set.
  SIInterface* mHub = nullptr;

  void Trace(const char* text) override;
  SI_PlayerObject* GetPlayer() override { return mPlayer; }
  void* GetFrameBuffer() override { return mFrameBuffer; }
  void Unused5() override {}
  int CapabilityA() override { return mCapabilityA; }
  int CapabilityB() override { return mCapabilityB; }
  unsigned short GetScreenQuery() override { return mScreenQuery; }
  short GetNumberOfSoftkeys() override { return mSoftkeys; }
  short ExtendBacklightDuration(unsigned short duration) override;
  short GetSoftkeyLocation() override { return mSoftkeyLocation; }
  short GetPowerSource() override { return mPowerSource; }
  // The returned pointer is valid only until mDeviceID is changed.
  const char* GetDeviceID() override { return mDeviceID.c_str(); }
  int SharedObjectsAllowed() override { return mSharedObjectsAllowed; }
  void GetStorageLimits(unsigned long* first, unsigned long* namespaceQuota) override;
  const char* GetDecompressorLibrary(FI_StreamSoundInfo*) override { return mDecompressorLibrary; }
  // The output library name is fixed and cannot be set by tests.
  const char* GetOutputLibrary() override { return "test-output"; }
  void GetURL(FI_GetURLCallInfo*) override {}
  short NotifyError(short code) override;
  void Unused20() override {}
  int UpdateFrameInterval(unsigned long milliseconds) override;
  void AttachInterface(SIInterface* hub) override;
  SIInterface* GetInterface() override { return mHideInterface ? nullptr : mHub; }
  unsigned long URLQuery(const char*) override { return mURLQueryAnswer; }
  void Unused25() override {}
  void SetFullScreen(unsigned short flag) override { mFullScreen.push_back(flag); }
  void GetScreenSize(unsigned short* width, unsigned short* height) override;
  int GetStringEncoding() override { return mStringEncoding; }
  void Quit() override { ++mQuitCount; }
  unsigned long GetMemoryLimit() override { return mMemoryLimit; }
  // Recorded and stored, so a later GetHighWater returns this total.
  void SetHighWater(unsigned long total) override;
  unsigned long GetHighWater() override { return mHighWater; }
  void OutOfMemory() override { ++mOutOfMemoryCount; }
  const char* GetLanguage() override { return mLanguage.c_str(); }
};
