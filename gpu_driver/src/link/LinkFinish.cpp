// Last steps of a link: the limits of the core, the varying registers the record names, the
// constant buffer and the image header.
#include <cstring>

#include "link/Link.h"

bool LinkCheckLimits(const LinkState* s) {
  // The limits are 64 varying slots and 8 attribute indexes.
  if (s->varyingCount > kVaryingSlots) return LinkFail(1858, "too many active varyings\n");
  if (s->indexSlotTotal > kAttributeIndexes) return LinkFail(1863, "too many active attributes\n");
  return true;
}

namespace {
void VaryingRegisters(LinkedProgram* p, const LinkVaryingSlot* slots) {
  p->colorVaryingMask = 0;
  p->texCoord0Register = -1;
  p->texCoord1Register = -1;
  // The scan stops at the first free slot. Each varying's register is its first component divided
  // by 4, so a varying starting at component 9 is in register 2. For a repeated texture-coordinate
  // name, the last one wins.
  for (int32_t k = 0; k < kVaryingSlots && slots[k].name != nullptr; ++k) {
    const LinkVaryingSlot& v = slots[k];
    int32_t reg = v.first / 4;
    if (std::strcmp(v.name, "gl_FrontColor") == 0 || std::strcmp(v.name, "gl_BackColor") == 0) {
      p->colorVaryingMask |= 1u << reg;
    } else if (std::strcmp(v.name, "gl_TexCoord0") == 0) {
      p->texCoord0Register = reg;
    } else if (std::strcmp(v.name, "gl_TexCoord1") == 0) {
      p->texCoord1Register = reg;
    }
  }
}

void WriteHeader(const LinkState* s, uint32_t constantWords) {
  uint32_t* h = s->image;
  uint32_t dataWords = static_cast<uint32_t>(s->dataBytes / 4);
  // With 2 attribute indexes and 9 varyings: 4 * (2 + 2) + 1 = 17 words, or 68 bytes. For that
  // stride, q = (2048 / 68) & ~3 = 28, so h[26] = 27.
  uint32_t strideWords = 4 * static_cast<uint32_t>(s->indexesUsed + (s->varyingCount - 1) / 4) + 1;
  uint32_t strideBytes = strideWords * 4;
  // A highest fragment slot of 9 gives (9 + 4) / 4 = 3 registers; no slot (-1) gives 0.
  uint32_t fragmentRegisters = s->fragmentHighestSlot < 0 ? 0 : static_cast<uint32_t>(s->fragmentHighestSlot + 4) / 4;
  h[0] = s->vertexEntry;
  h[1] = s->fragmentEntry;
  h[2] = s->codeWords - kHeaderWords;
  h[3] = constantWords;
  h[4] = s->codeWords;
  h[5] = s->localWords;
  h[6] = s->vertexCodeStart;
  h[7] = kHeaderWords;
  h[8] = dataWords;
  h[9] = s->stringStart;
  h[10] = s->typesAt;
  h[11] = static_cast<uint32_t>(s->indexSlotTotal);
  h[12] = s->attributeRowsAt;
  h[13] = static_cast<uint32_t>(s->globalCount);
  h[14] = s->uniformRowsAt;
  h[15] = fragmentRegisters;
  h[16] = static_cast<uint32_t>(s->longestAttributeName);
  h[17] = static_cast<uint32_t>(s->longestUniformName);
  h[18] = s->imageWords;
  h[19] = h[21] = h[23] = strideBytes;
  h[20] = h[27] = h[29] = 0;
  // Without gl_Position (the assembler refuses such vertex shaders) the offset is left at 0.
  h[22] = s->positionSlot < 0 ? 0 : (static_cast<uint32_t>(s->positionSlot) + 4 * s->indexesUsed) * 4;
  h[24] = static_cast<uint32_t>(s->indexesUsed) * 16;
  h[25] = fragmentRegisters == 0 ? 0 : fragmentRegisters - 1;
  uint32_t q = (2048 / strideBytes) & ~3u;
  // A quotient of 0 (stride over 512 bytes) or of 64 or more both give 63.
  h[26] = (q == 0 || q - 1 >= 63) ? 63 : q - 1;
  h[28] = 16;
  h[30] = static_cast<uint32_t>(s->indexesUsed - 1);
}
}  // namespace

// The constant buffer holds the data words first, copied from where CopyObjects placed them behind
// the code, and the uniforms after them. The uniform words are not written here. With no
// constants, the pointer and sizes keep the zeros that LinkBuildImage wrote.
bool LinkFinishProgram(LinkState* s) {
  LinkedProgram* p = s->program;
  VaryingRegisters(p, s->varyings);
  uint32_t dataWords = static_cast<uint32_t>(s->dataBytes / 4);
  uint32_t constantWords = s->uniformWords + dataWords;
  if (constantWords > 0) {
    p->constants = static_cast<unsigned int*>(s->alloc(size_t{constantWords} * 4));
    if (p->constants == nullptr) return LinkFail(1954, "memory allocation error\n");
    if (dataWords > 0) std::memcpy(p->constants, s->image + s->codeWords, size_t{dataWords} * 4);
    p->constantSize = constantWords * 4;
    p->dataSize = dataWords * 4;
  }
  WriteHeader(s, constantWords);
  // Entries and the code pointer become relative to the end of the 31-word header, in bytes: entry
  // word 40 gives (40 - 31) * 4 = 36.
  p->code = s->image + kHeaderWords;
  p->codeSize = (s->codeWords - kHeaderWords) * 4;
  p->stackSize = s->localWords * 256;
  p->vertexEntry = (s->vertexEntry - kHeaderWords) * 4;
  p->fragmentEntry = (s->fragmentEntry - kHeaderWords) * 4;
  p->valuesChanged = 1;
  p->one = 1;
  return true;
}
