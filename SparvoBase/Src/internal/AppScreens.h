// The system screens the main loop itself creates or tells apart: the power-down and USB
// connection screens, and the pause and low-battery screens, which are pushed directly even
// over a view frame. Until their own work lands they are stand-ins: the first two only end the
// manager's run, the other two do nothing.
#pragma once
#include "AppInterface.h"

class CPowerDownState : public CAppInterface {
 public:
  void Enter() override;
  void Update() override;
  void Exit() override;
};

class CUSBState : public CAppInterface {
 public:
  void Enter() override;
  void Update() override;
  void Exit() override;
};

class CPauseState : public CAppInterface {
 public:
  void Enter() override;
  void Update() override;
  void Exit() override;
};

class CLowBatteryState : public CAppInterface {
 public:
  void Enter() override;
  void Update() override;
  void Exit() override;
};
