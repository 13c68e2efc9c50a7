// Handlers of script classes still to come: they do and store nothing.
#include "entry/PendingHandlers.h"

void PendingHandler(FnInfo*) {}
