// Stand-ins of the system screens: the USB connection screen ends the manager's run at its
// first update; the low-battery screen shows nothing yet.
#include "AppScreens.h"

#include "AppManager.h"

void CUSBState::Enter() {}
void CUSBState::Update() { CAppManager::Instance()->ShutDown(); }
void CUSBState::Exit() {}

void CLowBatteryState::Enter() {}
void CLowBatteryState::Update() {}
void CLowBatteryState::Exit() {}
