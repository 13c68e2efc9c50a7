// The accessory screen the event step pushes.
#include <boost/shared_ptr.hpp>

#include "internal/AppEventState.h"
#include "internal/HotPlug.h"

boost::shared_ptr<CAppInterface> NewHotPlugScreen() { return boost::shared_ptr<CAppInterface>(new CHotPlug); }
