// Directive handlers, grouped by what they declare; the table in DirectiveTable.cpp names them.
#pragma once

#include "asm/Records.h"

int AsmShaderTypeDirective(int phase, AsmNode* directive);
int AsmSectionDirective(int phase, AsmNode* directive);
int AsmTextDirective(int phase, AsmNode* directive);
int AsmFuncDirective(int phase, AsmNode* directive);
int AsmSizeDirective(int phase, AsmNode* directive);
int AsmAlignDirective(int phase, AsmNode* directive);
int AsmStackSizeDirective(int phase, AsmNode* directive);
int AsmWordDirective(int phase, AsmNode* directive);
int AsmHalfDirective(int phase, AsmNode* directive);
int AsmByteDirective(int phase, AsmNode* directive);
int AsmSpaceDirective(int phase, AsmNode* directive);
int AsmAsciiDirective(int phase, AsmNode* directive);
int AsmAscizDirective(int phase, AsmNode* directive);
int AsmTypeDirective(int phase, AsmNode* directive);
int AsmTypeInfoDirective(int phase, AsmNode* directive);
int AsmExportDirective(int phase, AsmNode* directive);
int AsmImportDirective(int phase, AsmNode* directive);

// Reports that a scope name (function and label) does not fit its buffer.
int AsmScopeTooLong(int line);
