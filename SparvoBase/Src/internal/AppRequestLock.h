// One small lock around the manager's request words (the pending title, the next transition
// and the relaunch counter), which the event thread writes too.
#pragma once
#include <mutex>

std::recursive_mutex& AppRequestLock();
