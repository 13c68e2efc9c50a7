// The test program's counting operator new (the cost of loads in bytes, a lack of memory staged).
#include "../common/CountingNewDefinition.h"
