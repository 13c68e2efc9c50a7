// The accessory screen the event step pushes. This build has none yet: the insert is noticed
// and nothing is shown, and the marker stays absent so that the next check looks again.
#include <boost/shared_ptr.hpp>

#include "AppEventState.h"
#include "AppInterface.h"

boost::shared_ptr<CAppInterface> NewHotPlugScreen() { return boost::shared_ptr<CAppInterface>(); }
