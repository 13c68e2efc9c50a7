// Directive handlers, grouped by what they declare; the table in DirectiveTable.cpp names them.
#ifndef TG4_ASM_DIRECTIVES_H
#define TG4_ASM_DIRECTIVES_H

#include "asm/Records.h"

int AsmShaderTypeDirective(int phase, AsmNode* directive);
int AsmSectionDirective(int phase, AsmNode* directive);
int AsmTextDirective(int phase, AsmNode* directive);
int AsmFuncDirective(int phase, AsmNode* directive);

// Reports that a scope name (function and label) does not fit its buffer.
int AsmScopeTooLong(int line);

#endif
