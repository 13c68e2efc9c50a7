// CAccelTest: programs the accelerometer chip's offset registers from the stored calibration
// and shows a rotated label for each of the four orientations the SDK reports.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "Plovix/Tessel/AccelerometerMPI.h"
#include "Plovix/Tessel/EventMPI.h"
#include "protocol/TestProtocol.h"

class CAccelTest : public Plovix::Tessel::IEventListener {
 public:
  CAccelTest(void* displayHandle, Cdebounce* debounce);
  ~CAccelTest() override;
  CAccelTest(const CAccelTest&) = delete;
  CAccelTest& operator=(const CAccelTest&) = delete;

  int Activate();
  int ProcessButton();
  void Deactivate();
  Plovix::Tessel::tEventStatus Notify(const Plovix::Tessel::IEventMessage& msg) override;
  void DisplayScreen();
  void ClearDisplay();

  // Fetches "/tmp/aclcal" with the manufacturing-data tool, reads its ten numbers and writes
  // the offsets into the chip. 0 when written; -1 when the record is missing or unusable,
  // and then nothing reached the chip.
  int LoadCalibration();
  int Orientation() const { return orientation_; }

 private:
  void ErrorExit();

  CTestProtocol mProto;
  std::unique_ptr<Plovix::Tessel::CAccelerometerMPI> mAccelerometer;
  std::mutex mDrawLock;  // the event thread redraws on every orientation change
  bool mDrawing;         // under mDrawLock: orientation screens may be drawn
  std::atomic<int> orientation_;
  std::atomic<uint32_t> pendingButtons_;
};
