// The allocator's consistency checks: report on standard output, then the request fails.
#pragma once
#include <cstdio>

#define TG4_HEAP_ASSERT(function, line) printf("ASSERT, %s:%d\n", function, line)
