// CButtonTest: every key pressed once, counted on screen and across runs in
// "/mfgdata/button.counts"; in hwqa mode ("/mfgdata/hwqa") holding A and B resets the counts.
#pragma once
#include <cstdint>
#include <mutex>

#include "Plovix/Tessel/EventMPI.h"
#include "protocol/TestProtocol.h"

class CButtonTest : public Plovix::Tessel::IEventListener {
 public:
  CButtonTest(void* displayHandle, Cdebounce* debounce);
  ~CButtonTest() override;

  int Activate();
  int ProcessButton();
  Plovix::Tessel::tEventStatus Notify(const Plovix::Tessel::IEventMessage& msg) override;
  void Deactivate();
  void DisplayMenu();
  void DisplayTestResult(bool passed);

  void AddCounter(int index);
  static void CounterAscii(int value, char* text);  // four digits and a terminator
  void RestoreCounters();
  void SaveCounters();
  void CBufPut(unsigned long key);
  bool CBufGet(unsigned long* key);
  bool CheckTime();

  enum { kCounters = 20, kRingSize = 10 };
  int Counter(int index) const { return mCounters[index]; }
  bool hwqaMode() const { return hwqaMode_; }
  bool passed() const { return mPassed; }
  bool multiButton() const { return mMultiButton; }
  unsigned long pressedKeys() const { return mPressedKeys; }

 private:
  unsigned long CompleteMask() const;
  bool CountKey(unsigned long key);  // false for a key outside the table
  void DrawCounted(int row, const char* name, int counter);
  void PowerOffFromKeys();

  CTestProtocol mProto;
  std::mutex mDrawLock;  // the event thread's multi-button screen against the loop's drawing
  bool hwqaMode_;
  unsigned long mPressedKeys;
  unsigned long mCurrentKey;
  unsigned long mLastButtonData;
  bool mMultiButton;
  bool mPassed;
  bool mTerminate;
  bool mAbHeld;
  uint64_t mAbStart;  // SDK clock, microseconds
  int mNextReport;
  int mCounters[kCounters];
  bool mCountersUnread;  // hwqa: a counter file there but not read is never saved over
  std::mutex mRingLock;
  unsigned long mRing[kRingSize];
  int mRingCount;
  int mRingWrite;
  int mRingRead;
};
