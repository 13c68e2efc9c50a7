// The allocation hook's stubs.
#include <SparvoBase/AllocHooks.h>

int IsAllocSupported() { return 0; }
int IsAllocOverideEnabled() { return 0; }
void AllocOverideEnable() {}
void AllocOverideDisable() {}
