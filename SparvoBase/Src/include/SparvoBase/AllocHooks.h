// Entry points of an allocation hook that this library does not provide: the queries answer
// 0 and the switches do nothing.
#pragma once
#include <SparvoBase/SparvoBaseExport.h>

// Always 0.
SPARVOBASE_API int IsAllocSupported();
SPARVOBASE_API int IsAllocOverideEnabled();
// Do nothing.
SPARVOBASE_API void AllocOverideEnable();
SPARVOBASE_API void AllocOverideDisable();
