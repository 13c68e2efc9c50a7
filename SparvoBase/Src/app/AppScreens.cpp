// Stand-ins of the system screens: the USB connection screen ends the manager's run at its
// first update; the pause and low-battery screens show nothing yet (their pictures, sounds and
// sequences come with their own screens).
#include "AppScreens.h"

#include "AppManager.h"

void CUSBState::Enter() {}
void CUSBState::Update() { CAppManager::Instance()->ShutDown(); }
void CUSBState::Exit() {}

void CPauseState::Enter() {}
void CPauseState::Update() {}
void CPauseState::Exit() {}

void CLowBatteryState::Enter() {}
void CLowBatteryState::Update() {}
void CLowBatteryState::Exit() {}
