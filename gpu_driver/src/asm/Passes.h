// The steps of one assembly, in the order _zq_tg4_asm_do_ runs them.
#pragma once

#include "asm/Records.h"

// Built-in types and link-time constants, made before anything is read.
bool AsmMakeBuiltins();
// Phase 0 directives, then type numbering and counts.
bool AsmTypePass(AsmNode* sentences);
// Phase 1 over every sentence.
bool AsmLayoutPass(AsmNode* sentences);
// gl_Position and gl_PointSize of a vertex shader, first in the symbol list.
bool AsmInjectVertexVaryings();
// Phase 2: directives, then instructions with their text offsets.
bool AsmEncodePass(AsmNode* sentences);
// Values of text labels not placed by an instruction; types passed to aliasing labels.
void AsmSettleLabels();
// Attribute and varying offsets from their types.
bool AsmLayOutInterface();
// Phase 3: branch and fork targets.
bool AsmResolvePass();
// Selection of what is written, then the object itself.
ShaderObject* AsmWriteObject();
