// Cdebounce: the 50 ms window the dispatcher shares with every test, on the SDK clock.
#pragma once
#include <ctime>

class Cdebounce {
 public:
  Cdebounce();
  void Set();
  // True while less than 0.05 s passed since the last Set; false before any Set.
  bool Test();

 private:
  bool mArmed;
  clock_t mSetTime;  // microseconds of the SDK clock
  clock_t mTestTime;
  double mElapsed;  // seconds, of the last Test
};
