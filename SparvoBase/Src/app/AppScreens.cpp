// Stand-ins of the system screens: the power-down and USB connection screens end the manager's
// run at their first update; the pause and low-battery screens show nothing yet (their
// pictures, sounds and sequences come with their own screens).
#include "AppScreens.h"

#include "AppManager.h"

void CPowerDownState::Enter() {}
void CPowerDownState::Update() { CAppManager::Instance()->ShutDown(); }
void CPowerDownState::Exit() {}

void CUSBState::Enter() {}
void CUSBState::Update() { CAppManager::Instance()->ShutDown(); }
void CUSBState::Exit() {}

void CPauseState::Enter() {}
void CPauseState::Update() {}
void CPauseState::Exit() {}

void CLowBatteryState::Enter() {}
void CLowBatteryState::Update() {}
void CLowBatteryState::Exit() {}
