// x86-64: the blend row kernels are built twice, for AVX2 and for the baseline, and the
// loader picks the one the processor runs.
#pragma once
#define BLIT_ROW_TARGETS __attribute__((target_clones("avx2", "default")))
