// Working state of one link and the steps that fill it. Everything here lives for one call of
// _zq_tg4_link_program_; the working records come from the caller's allocator in one block.
#pragma once

#include <cstdint>

#include <tg4/ShaderLinker.h>
#include "link/LinkObject.h"
#include "link/NameIndex.h"

enum LinkStage : int32_t { kStageVertex = 0, kStageFragment = 1 };

enum {
  kAttributeEntries = 32,
  kAttributeIndexes = 8,
  kVaryingSlots = 64,
  kHeaderWords = 31,
  kAttributeRowWords = 6,
  kUniformRowWords = 5,
  kTypeRecordWords = 9,
  kUnassignedIndex = 0x7FFFFFFF,
  kFreeIndex = -1,
};

// Most bytes of constants (uniform values and initialized data) one program may have. Every
// Apply of a program copies its constants into a fresh block of device memory while the core
// may still read the last copy, and a command stream's four 32768-byte buffers hold up to 2044
// Applies (64 bytes of packets each) before the writer waits: 2048 copies of 2 MiB fill the
// core's 32-bit physical address space. No shader of the system comes near it.
constexpr int64_t kMaxConstantBytes = int64_t{2} << 20;

struct LinkObject {
  int32_t stage;
  ObjectView view;
  int32_t typeBase;     // types of all objects before this one
  int32_t* suffix;      // longest member suffix of each of its types
  uint32_t codeOffset;  // bytes from the image start, once laid out
  uint32_t textWords;
  uint32_t localOffset;
  uint32_t localWords;
  uint32_t dataOffset;
  uint32_t dataWords;
  uint32_t stringOffset;  // bytes from the image start, once laid out
  uint32_t stringWords;
};

struct LinkStageSymbol {
  const char* name;
  int32_t stage;
  int32_t objectIndex;  // for the built-in constants: their value
  const uint32_t* symbol;
  LinkObject* object;  // null for the built-in constants
};

struct LinkAttribute {
  const char* name;
  const LinkStageSymbol* declaration;
  int32_t elementCount;
  int32_t code;
  int32_t index;  // kFreeIndex ends the table
  int32_t slots;
};

struct LinkVaryingSlot {
  const char* name;  // null: free
  const LinkStageSymbol* declaration;
  int32_t elementCount;
  int32_t code;
  int32_t first;
  int32_t components;
};

struct LinkGlobal {
  const char* name;
  int32_t stage;
  int32_t objectIndex;
  const uint32_t* symbol;
  const uint32_t* type;  // null for a built-in type
  uint32_t value;        // byte offset in the constant buffer
  int32_t typeId;        // type index in the image, or minus the built-in code
  LinkObject* object;
};

struct LinkState {
  zq_tg4_alloc_fn alloc;
  zq_tg4_free_fn free;
  void* work;
  LinkObject* objects;  // fragment objects first
  int32_t objectCount;
  int32_t fragmentCount;
  LinkAttribute attributes[kAttributeEntries];
  LinkVaryingSlot varyings[kVaryingSlots];
  LinkStageSymbol* stageTable[2];
  int32_t stageCount[2];
  LinkGlobal* globals;
  int32_t globalCount;
  LinkNameIndex stageIndex[2];
  LinkNameIndex globalIndex;  // rebuilt once the globals have their final order
  int64_t uniformBytes;
  int64_t constantUniformWords;  // each uniform rounded up to whole words, as the constant buffer holds them
  int64_t dataBytes;
  int64_t stringBytes;
  int32_t typeTotal;
  int32_t fragmentHighestSlot;
  int32_t indexesUsed;
  int32_t indexSlotTotal;
  int32_t varyingCount;  // n: 1, 5, 9, ... 65
  int32_t positionSlot;  // -1 when the vertex stage has no gl_Position
  uint32_t codeWords;    // end of the code, from the image start
  uint32_t vertexCodeStart;
  uint32_t localWords;
  uint32_t stringStart;  // S
  uint32_t vertexEntry;  // word index from the image start
  uint32_t fragmentEntry;
  LinkedProgram* program;
  uint32_t* image;
  uint32_t imageWords;
  uint32_t attributeRowsAt;
  uint32_t uniformRowsAt;
  uint32_t typesAt;
  uint32_t uniformWords;
  int32_t longestAttributeName;
  int32_t longestUniformName;
};

// Reports "*E: tg4_link(<number>): " and the message; always false.
bool LinkFail(int number, const char* format, ...) __attribute__((format(printf, 2, 3)));

bool StartsWith(const char* text, const char* prefix);

// Steps of the link, in order.
bool LinkBindings(LinkState* s, int count, const _zq_tg4_attribute_mapping_* map);
bool LinkAllocateWork(LinkState* s, int vertexCount, const ShaderObject* vertex, int fragmentCount,
                      const ShaderObject* fragment);
bool LinkStagePass(LinkState* s, int32_t stage);
bool LinkPlaceAttributes(LinkState* s);
bool LinkLayout(LinkState* s, int minimumLocalBytes);
bool LinkBuildImage(LinkState* s);
bool LinkCheckLimits(const LinkState* s);
bool LinkPatchReferences(LinkState* s);
bool LinkFinishProgram(LinkState* s);

// Indexes the globals again after they were moved.
void LinkIndexGlobals(LinkState* s);

// Works out the longest member suffix of every type of the object; false when its member links
// loop or nest too deep.
bool CheckTypeLinks(const LinkObject& o);

// Reference patching: adds value into the field the reference names in the code that starts at
// word base of the image. 1, or -1 after reporting a failure with the words unchanged.
int PatchReference(uint32_t* image, uint32_t imageWords, uint32_t base, uint32_t reference, uint32_t value);
