// Host only: the view-frame service stand-in records each call as one line of text.
#pragma once
#include <string>
#include <vector>

#include "GameViewFrameIO.h"

namespace ViewFrameHost {
// "ChangeViewFrame(a,b)", "ShowVirtualButton(name,1)", "BlinkVirtualButton(name,1,3)", in order.
VIEWFRAMEIO_API std::vector<std::string> Calls();
VIEWFRAMEIO_API void ClearCalls();
// Service objects alive now (each call's object is made and destroyed around it).
VIEWFRAMEIO_API int LiveObjects();
}  // namespace ViewFrameHost
