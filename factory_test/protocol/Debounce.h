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
  bool armed_;
  clock_t setTime_;   // microseconds of the SDK clock
  clock_t testTime_;
  double elapsed_;    // seconds, of the last Test
};
