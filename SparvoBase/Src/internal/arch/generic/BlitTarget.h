// Other processors: one build of the blend row kernels, for the target's own vector unit.
#pragma once
#define BLIT_ROW_TARGETS
