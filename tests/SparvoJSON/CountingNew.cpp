// This program's operator new counts and can run out (alloctest).
#include "../common/CountingNewDefinition.h"
