// Stand-ins of the power-down and USB connection screens: both end the manager's run at their
// first update (their pictures, sounds and sequences come with their own screens).
#include "AppScreens.h"

#include "AppManager.h"

void CPowerDownState::Enter() {}
void CPowerDownState::Update() { CAppManager::Instance()->ShutDown(); }
void CPowerDownState::Exit() {}

void CUSBState::Enter() {}
void CUSBState::Update() { CAppManager::Instance()->ShutDown(); }
void CUSBState::Exit() {}
