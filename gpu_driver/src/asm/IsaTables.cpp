// Qualifier tables shared by the instruction encoders, sorted by name.
#include "asm/Isa.h"

// Encoders shift these codes into the type fields; cvt, for example, puts the dtype code at bit 8
// of word 0. The kType constants must match s32, u32 and f32 here.
const AsmCode kDataTypes[8] = {{"f16", 6}, {"f32", 7}, {"s16", 2}, {"s32", 4},
                               {"s8", 0},  {"u16", 3}, {"u32", 5}, {"u8", 1}};

const AsmCode kConditions[26] = {
    {"ab", 16},  {"be", 17}, {"c", 22},   {"eq", 2},  {"equ", 10}, {"false", 0}, {"ge", 6},  {"geu", 14}, {"gt", 4},
    {"gtu", 12}, {"le", 3},  {"leu", 11}, {"lt", 1},  {"ltu", 9},  {"nan", 8},   {"nc", 23}, {"ne", 5},   {"neu", 13},
    {"ns", 19},  {"num", 7}, {"nv", 25},  {"nz", 21}, {"s", 18},   {"true", 15}, {"v", 24},  {"z", 20},
};

const AsmCode kModifiers[3] = {{"abs", 2}, {"sat", 1}, {"ssat", 3}};

// Load and store require 32-bit data for codes 0 and 1, global and local.
const AsmCode kStorageClasses[4] = {{"const", 3}, {"global", 0}, {"local", 1}, {"shared", 2}};
