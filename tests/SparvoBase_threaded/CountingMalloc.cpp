// This program's malloc counts what each thread asks of the C heap (alloctest).
#include "CountingMallocDefinition.h"
