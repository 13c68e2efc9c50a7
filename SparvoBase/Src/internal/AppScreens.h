// The system screens the main loop itself creates: the power-down and USB connection screens.
// Until their own work lands they only end the manager's run.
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
