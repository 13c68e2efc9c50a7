// CTSCal: calibrates the resistive touch screen through the outside calibration movie, keeps
// the touch driver's calibration file "/flags/pointercal" consistent (backup, the factory
// default while calibrating, restore on failure) and copies the seven calibration integers into
// the manufacturing record. The file and record steps run only while gVestrimaCIP is 0.
#pragma once
#include <glibmm/ustring.h>

#include "Plovix/Tessel/EventMPI.h"
#include "protocol/TestProtocol.h"

class CTSCal : public Plovix::Tessel::IEventListener {
 public:
  CTSCal(void* displayHandle, Cdebounce* debounce);
  ~CTSCal() override;
  CTSCal(const CTSCal&) = delete;
  CTSCal& operator=(const CTSCal&) = delete;

  int Activate();
  void ExecTSCal();
  void Deactivate();
  Plovix::Tessel::tEventStatus Notify(const Plovix::Tessel::IEventMessage& msg) override;

  // True when the calibration passed.
  bool CalibrateTS();
  // 0 with the seven values of the file's first line, 1 when it can't be read or holds fewer.
  int ReadTSCalDataFile(int* values);
  // 0, or the result of the failing step of the record's update.
  int WriteTSCalDataToNor(int* values);
  // 0 when "/tmp/TSCalResult" starts with "PASS", else 1.
  int ReadTSCalResultFile();
  void DisplayLine(unsigned long color, int line, const Glib::ustring& text);
  void ClearDisplay();

 private:
  int Run(const Glib::ustring& command, const char* error);
  void Restore();

  CTestProtocol mProto;
};
