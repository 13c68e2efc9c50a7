// Stand-in of the USB connection screen: it ends the manager's run at its first update.
#include "AppScreens.h"

#include "AppManager.h"

void CUSBState::Enter() {}
void CUSBState::Update() { CAppManager::Instance()->ShutDown(); }
void CUSBState::Exit() {}
