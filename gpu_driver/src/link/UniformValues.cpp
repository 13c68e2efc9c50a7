// Uniform values in the constant buffer, converted by the uniform's type. Writes and reads stay
// inside the constant buffer: components past its end are left out.
#include <cmath>
#include <cstring>

#include "link/Program.h"
#include "link/TypeCodes.h"

namespace {
enum Class { kNone, kFloat, kInteger, kBool };

// Codes 1 to 7 convert as float, 8 to 11 and the sampler codes 27 to 32 as integers, and 23 to 26
// as bool. Every other code, the low-precision ones included, gets kNone and is refused.
Class ClassOf(int32_t code) {
  if (code >= 1 && code <= 7) return kFloat;
  if ((code >= 8 && code <= 11) || (code >= 27 && code <= 32)) return kInteger;
  if (code >= 23 && code <= 26) return kBool;
  return kNone;
}

// Truncates toward zero; values an int cannot hold saturate, NaN gives 0.
int32_t ToInt(float f) {
  if (std::isnan(f)) return 0;
  // 2147483648.0f is 2^31, the first float above INT32_MAX; 3.9 gives 3 and -3.9 gives -3.
  if (f >= 2147483648.0f) return INT32_MAX;
  if (f <= -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(f);
}

uint32_t Bits(float f) {
  uint32_t w;
  // memcpy moves the bits without breaking aliasing rules.
  std::memcpy(&w, &f, 4);
  return w;
}

float Float(uint32_t w) {
  float f;
  std::memcpy(&f, &w, 4);
  return f;
}

// The place and the number of whole words the constant buffer holds from it.
bool Place(LinkedProgram* p, int location, UniformPlace* place, Class* c, uint32_t* room) {
  if (!ProgramValid(p) || !DecodeLocation(p, location, place)) return false;
  *c = ClassOf(place->code);
  if (*c == kNone) return false;
  *room = p->constants != nullptr && place->offset < p->constantSize ? (p->constantSize - place->offset) / 4 : 0;
  return true;
}

template <class T>
int Store(LinkedProgram* p, int location, int n, const T* values, uint32_t (*convert)(Class, T)) {
  UniformPlace place;
  Class c;
  uint32_t room;
  if (!Place(p, location, &place, &c, &room)) return -1;
  // n < 1 succeeds without writing, and values is checked only once there is something to write.
  if (n < 1) return 1;
  if (values == nullptr) return -1;
  // n counts words and is clipped to room, so a write reaching past the buffer keeps its first
  // words and drops the rest.
  uint32_t count = static_cast<uint32_t>(n) < room ? static_cast<uint32_t>(n) : room;
  char* at = reinterpret_cast<char*>(p->constants) + place.offset;
  bool changed = false;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t word = convert(c, values[i]);
    uint32_t old;
    std::memcpy(&old, at + 4 * i, 4);
    // Floats compare as floats: writing -0.0 over 0.0 counts as no change, while a NaN always
    // counts as one.
    changed = changed || (c == kFloat ? Float(word) != Float(old) : word != old);
    std::memcpy(at + 4 * i, &word, 4);
  }
  // valuesChanged is only set here and never cleared.
  if (changed) p->valuesChanged = 1;
  return 1;
}

uint32_t FromFloat(Class c, float f) {
  if (c == kFloat) return Bits(f);
  if (c == kInteger) return static_cast<uint32_t>(ToInt(f));
  // For bool, any nonzero value stores 1, NaN included.
  return f != 0.0f ? 1 : 0;
}

uint32_t FromInt(Class c, int i) {
  if (c == kFloat) return Bits(static_cast<float>(i));
  if (c == kInteger) return static_cast<uint32_t>(i);
  return i != 0 ? 1 : 0;
}

template <class T>
int Load(LinkedProgram* p, int location, T* values, T (*convert)(Class, uint32_t)) {
  UniformPlace place;
  Class c;
  uint32_t room;
  if (!Place(p, location, &place, &c, &room)) return -1;
  // Exactly one element's components are read, whatever the array count: 9 words for code 6.
  uint32_t count = static_cast<uint32_t>(CodeComponents(place.code));
  // A place whose element the constant buffer does not hold whole has nothing to read.
  if (count > room || values == nullptr) return -1;
  const char* at = reinterpret_cast<const char*>(p->constants) + place.offset;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t word;
    std::memcpy(&word, at + 4 * i, 4);
    values[i] = convert(c, word);
  }
  return static_cast<int>(count);
}

float ToFloat(Class c, uint32_t w) {
  if (c == kFloat) return Float(w);
  if (c == kInteger) return static_cast<float>(static_cast<int32_t>(w));
  return w != 0 ? 1.0f : 0.0f;
}

int ToInteger(Class c, uint32_t w) {
  // Float bits reach integers through ToInt's saturation.
  if (c == kFloat) return ToInt(Float(w));
  if (c == kInteger) return static_cast<int32_t>(w);
  return w != 0 ? 1 : 0;
}
}  // namespace

extern "C" int _zq_tg4_uniformfv(LinkedProgram* program, int location, int n, const float* values) {
  return Store(program, location, n, values, FromFloat);
}

extern "C" int _zq_tg4_uniformiv(LinkedProgram* program, int location, int n, const int* values) {
  return Store(program, location, n, values, FromInt);
}

extern "C" int _zq_tg4_uniformf(LinkedProgram* program, int location, float value) {
  // The single-value forms write one word, the first component.
  return Store(program, location, 1, &value, FromFloat);
}

extern "C" int _zq_tg4_uniformi(LinkedProgram* program, int location, int value) {
  return Store(program, location, 1, &value, FromInt);
}

extern "C" int _zq_tg4_uniforms(LinkedProgram* program, int location, const void* data, int byteCount) {
  // Raw bytes go in with no conversion and no change flag. The pointer check already put the
  // offset inside the buffer, so room is at least one byte, and byteCount is clipped to it.
  char* at = static_cast<char*>(_zq_tg4_uniform_pointer(program, location));
  if (at == nullptr) return -1;
  if (byteCount < 1) return 1;
  if (data == nullptr) return -1;
  size_t room = program->constantSize - static_cast<size_t>(at - reinterpret_cast<char*>(program->constants));
  std::memcpy(at, data, static_cast<size_t>(byteCount) < room ? static_cast<size_t>(byteCount) : room);
  return 1;
}

extern "C" int _zq_tg4_get_uniformfv(LinkedProgram* program, int location, float* values) {
  return Load(program, location, values, ToFloat);
}

extern "C" int _zq_tg4_get_uniformiv(LinkedProgram* program, int location, int* values) {
  return Load(program, location, values, ToInteger);
}
