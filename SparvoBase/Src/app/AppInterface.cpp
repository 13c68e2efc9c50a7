// The title interface's defaults.
#include <SparvoBase/AppInterface.h>

// A title starts as not loaded from a module, with handle 0 and an empty path.
CAppInterface::CAppInterface() : mLoadedFromModule(false), mModuleHandle(0), mAppPath("") {}
CAppInterface::~CAppInterface() {}
void CAppInterface::Suspend() {}
void CAppInterface::Resume() {}
