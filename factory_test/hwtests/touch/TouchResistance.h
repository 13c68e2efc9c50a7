// CTouchResistance: the resistance of the two layers of the resistive touch panel. The operator
// runs the stylus along the borders; the test keeps the ten highest and ten lowest raw readings
// of each axis, turns the spread of their averages into a resistance with the panel constants of
// the configuration, and passes when both lie within the configured limits.
#pragma once
#include <stdio.h>

#include "Plovix/Tessel/EventMPI.h"
#include "protocol/TestProtocol.h"

class CTouchResistance : public Plovix::Tessel::IEventListener {
 public:
  CTouchResistance(void* displayHandle, Cdebounce* debounce);
  ~CTouchResistance() override;
  CTouchResistance(const CTouchResistance&) = delete;
  CTouchResistance& operator=(const CTouchResistance&) = delete;

  int Activate();
  void Deactivate();
  Plovix::Tessel::tEventStatus Notify(const Plovix::Tessel::IEventMessage& msg) override;

  // True when a reading file can't be opened.
  bool StartTouch();
  // One sample of each axis.
  void CheckTouch();
  void Process();
  void DisplayMenu();
  void DisplayTestResult(int pass);
  void DisplayLine(unsigned long color, int line, const char* text);
  void ClearDisplay();

  // The readings kept and the results, as the last run left them.
  struct Statistics {
    int countX, countY;
    int minX[10], minY[10], maxX[10], maxY[10];
    int avgMinX, avgMinY, avgMaxX, avgMaxY;
    float resistanceX, resistanceY;
  };
  const Statistics& Stats() const { return mStats; }
  // The resistances of the spread and the verdict against the limits (1 pass).
  int ComputeResult();

 private:
  bool ReadAxis(FILE* file, const char* error, int* minima, int* maxima, int& count);
  void CloseFiles();
  bool PowerOffOrHome(unsigned long keys, bool& home);

  CTestProtocol mProto;
  signed char mBrightness, mContrast;
  FILE* mFileX;
  FILE* mFileY;
  Statistics mStats;
  // Maximum X, minimum X, maximum Y, minimum Y resistance; touch X, Y; series resistance X, Y.
  float mLimits[8];
};
