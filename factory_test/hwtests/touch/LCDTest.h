// CLCDTest: full-screen colour patterns and backlight steps judged by eye. The whole test
// lives in its listener on the event thread: each pattern step blocks further keys (1 s for a
// colour, 2 s for the backlight blink); Home restores the full backlight and ends it.
#pragma once
#include <atomic>

#include "Plovix/Tessel/EventMPI.h"
#include "protocol/TestProtocol.h"

class CLCDTest : public Plovix::Tessel::IEventListener {
 public:
  CLCDTest(void* displayHandle, Cdebounce* debounce);
  ~CLCDTest() override;

  int Activate();  // returns at once: the test lives in Notify
  void Deactivate();
  Plovix::Tessel::tEventStatus Notify(const Plovix::Tessel::IEventMessage& msg) override;

  void DisplayPattern(int index);  // 0 red, 1 green, 2 blue, 3 black, 4 white, 5 backlight
  void TestRed(Plovix::Tessel::tFontSurf* surface);
  void TestGreen(Plovix::Tessel::tFontSurf* surface);
  void TestBlue(Plovix::Tessel::tFontSurf* surface);
  void TestBlack(Plovix::Tessel::tFontSurf* surface);
  void TestWhite(Plovix::Tessel::tFontSurf* surface);
  void TestBacklight();
  // Sweeps that the pattern cycle does not include.
  void TestContrast(Plovix::Tessel::tFontSurf* surface);
  void TestBrightness(Plovix::Tessel::tFontSurf* surface);
  void DisplayInstructions();

  int pattern() const { return mPattern; }
  int backlightLevel() const { return mBacklightLevel; }

 private:
  void Colour(Plovix::Tessel::tFontSurf* surface, unsigned long color, const char* title);
  void Fill(Plovix::Tessel::tFontSurf* surface, unsigned long color);
  void Title(const char* title);
  void SetBacklightLevel(int level);

  CTestProtocol mProto;
  std::atomic<int> mBacklightLevel;  // last written to the brightness file
  int mInitialContrast;
  std::atomic<int> mPattern;
};
