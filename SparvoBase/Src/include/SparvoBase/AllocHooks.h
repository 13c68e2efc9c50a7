// Entry points of an allocation hook that this library does not provide: the queries answer
// 0 and the switches do nothing.
#pragma once
#include <SparvoBase/SparvoBaseExport.h>

SPARVOBASE_API int IsAllocSupported();
SPARVOBASE_API int IsAllocOverideEnabled();
SPARVOBASE_API void AllocOverideEnable();
SPARVOBASE_API void AllocOverideDisable();
