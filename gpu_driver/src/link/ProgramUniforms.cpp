// Active uniforms: enumeration with struct members and arrays expanded, and the location of a
// uniform named the same way.
#include <cstdio>
#include <cstring>

#include "link/Program.h"
#include "link/TypeCodes.h"

namespace {
// Names starting with gl_ or _zq_tg4_ are hidden when a query's flag is nonzero.
bool Hidden(const char* name) { return std::strncmp(name, "gl_", 3) == 0 || std::strncmp(name, "_zq_tg4_", 8) == 0; }

// Writes a name piece by piece into the caller's buffer, at most size - 1 characters.
struct NameOut {
  char* to;
  int size;
  int written = 0;
  void Put(const char* text) {
    for (; *text != '\0' && to != nullptr && size - written >= 2; ++text) to[written++] = *text;
  }
  void PutIndex(uint64_t k) {
    // 24 bytes hold the brackets, the largest 64-bit decimal and the terminator.
    char digits[24];
    std::snprintf(digits, sizeof digits, "[%llu]", static_cast<unsigned long long>(k));
    Put(digits);
  }
  void Finish() {
    if (to != nullptr && size > 0) to[written] = '\0';
  }
};

struct Found {
  int32_t code;
  uint32_t count;
  uint64_t offset;
};

// The uniform at index within a row of user type `type` whose first uniform is running.
bool ExpandStruct(const LinkedProgram* p, int32_t type, const uint32_t* row, uint64_t index, uint64_t running,
                  NameOut* name, Found* found) {
  const uint32_t* t = ImageType(p, type);
  uint64_t leaf = t[3];
  // t[3] is the leaf count of one row element and t[6] the type's own array length. For struct S
  // {a; b;} of 2 elements in row s[3], t[3] is 4. Index 7 gives e 1 and running 4, then k (7-4)/2
  // = 1 and running 6; a is stepped over to running 7, and b is reached with running equal to
  // index, giving s[1][1].b.
  uint64_t e = (index - running) / leaf;
  if (e > 0) name->PutIndex(e);
  running += e * leaf;
  // row[3] is a word offset, and one row element spans t[6] inner elements of t[1] bytes each.
  found->offset = uint64_t{row[3]} * 4 + e * t[1] * t[6];
  if (static_cast<int32_t>(t[7]) < 0) {
    // A user type without members is its own leaf.
    found->code = static_cast<int32_t>(t[5]);
    found->count = t[6];
    return running == index;
  }
  if (t[6] > 1) {
    uint64_t per = leaf / t[6];
    if (per == 0) return false;
    uint64_t k = (index - running) / per;
    if (k > 0) name->PutIndex(k);
    running += k * per;
    found->offset += k * t[1];
  }
  // Each pass steps past members whose leaves end at or before index, then descends into the
  // member that holds it. It adds that member's byte offset and, for an arrayed member, k times
  // its stride.
  for (;;) {
    int32_t m = static_cast<int32_t>(t[7]);
    while (m >= 0 && running + ImageType(p, m)[3] <= index) {
      running += ImageType(p, m)[3];
      m = static_cast<int32_t>(ImageType(p, m)[8]);
    }
    // The index lies past the last member's leaves.
    if (m < 0) return false;
    const uint32_t* member = ImageType(p, m);
    found->offset += member[4];
    name->Put(".");
    name->Put(ImageName(p, member[0]));
    if (static_cast<int32_t>(member[7]) < 0) {
      found->code = static_cast<int32_t>(member[5]);
      found->count = member[6];
      return running == index;
    }
    uint64_t per = member[6] > 0 ? member[3] / member[6] : 0;
    if (per == 0) return false;
    uint64_t k = (index - running) / per;
    if (k > 0) name->PutIndex(k);
    running += k * per;
    found->offset += k * member[1];
    t = member;
  }
}

// Reads a decimal index and its ']' after a '['; false when malformed.
bool ReadIndex(const char** at, int64_t* k) {
  const char* p = *at + 1;
  // A sign is accepted, so a negative index still parses and the caller rejects it.
  bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  if (*p < '0' || *p > '9') return false;
  int64_t v = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    // Digits past 2^40 stop growing the value, so an overlong number cannot overflow and instead
    // fails the caller's bounds checks.
    if (v < (int64_t{1} << 40)) v = v * 10 + (*p - '0');
  }
  if (*p != ']') return false;
  *k = negative ? -v : v;
  *at = p + 1;
  return true;
}

// The length of the first name part, up to '.', '[' or the end.
size_t PartLength(const char* text) {
  size_t n = 0;
  while (text[n] != '\0' && text[n] != '.' && text[n] != '[') ++n;
  return n;
}

// The location a name gives in one row, or -1 when the rest of the name does not fit the row.
int32_t LocateInRow(const LinkedProgram* p, const uint32_t* row, const char* rest) {
  uint64_t offset = uint64_t{row[3]} * 4;
  int32_t typeId = static_cast<int32_t>(row[2]);
  const uint32_t* t = typeId >= 0 ? ImageType(p, typeId) : nullptr;
  enum { kFirst, kIndexed, kMember } last = kFirst;
  while (*rest != '\0') {
    if (*rest == '[') {
      int64_t k = 0;
      // Two indexes in a row are refused, as are negative ones.
      if (last == kIndexed || !ReadIndex(&rest, &k) || k < 0) return -1;
      if (last == kFirst) {
        // The first index picks a row element: a user type steps by t[1] * t[6] bytes, a built-in
        // row by its code's bytes.
        if (k >= static_cast<int64_t>(row[1])) return -1;
        offset += static_cast<uint64_t>(k) * (t != nullptr ? uint64_t{t[1]} * t[6] : CodeBytes(-typeId));
      } else {
        // After a member, an index picks within that member's own array.
        if (k >= static_cast<int64_t>(t[6])) return -1;
        offset += static_cast<uint64_t>(k) * t[1];
      }
      last = kIndexed;
    } else if (*rest == '.') {
      if (t == nullptr || static_cast<int32_t>(t[7]) < 0) return -1;
      ++rest;
      size_t n = PartLength(rest);
      int32_t m = static_cast<int32_t>(t[7]);
      while (m >= 0 && std::strncmp(ImageName(p, ImageType(p, m)[0]), rest, n) != 0) {
        m = static_cast<int32_t>(ImageType(p, m)[8]);
      }
      if (m < 0) return -1;
      t = ImageType(p, m);
      offset += t[4];
      rest += n;
      last = kMember;
    } else {
      return -1;
    }
  }
  // row[2] is a user type index or a negated built-in code. For "s[1].b", the walk adds one
  // element stride and then b's member offset, and encodes b's code and count.
  if (t == nullptr) return EncodeLocation(p, -typeId, row[1], offset);
  int32_t code = static_cast<int32_t>(t[5]);
  // Records with no positive code encode as kCodeStruct.
  return EncodeLocation(p, code <= 0 ? kCodeStruct : code, t[6], offset);
}
}  // namespace

extern "C" int _zq_tg4_get_active_uniform_max_length(LinkedProgram* program) {
  return ProgramValid(program) ? static_cast<int>(ImageWords(program)[17]) : -1;
}

extern "C" int _zq_tg4_get_active_varying_count(LinkedProgram* program) {
  return ProgramValid(program) ? static_cast<int>(ImageWords(program)[15]) : -1;
}

extern "C" int _zq_tg4_get_active_uniform_count(LinkedProgram* program, int flag) {
  if (!ProgramValid(program)) return -1;
  uint64_t total = 0;
  for (uint32_t i = 0; i < ImageWords(program)[13]; ++i) {
    const uint32_t* row = UniformRow(program, i);
    // Only rows whose fifth word is 1 are counted. Built-in rows count once each, even when
    // hidden; user-typed rows count their leaves times the row length.
    if (row[4] != 1) continue;
    int32_t typeId = static_cast<int32_t>(row[2]);
    if (typeId < 0) {
      ++total;
    } else if (flag == 0 || !Hidden(ImageName(program, row[0]))) {
      total += uint64_t{ImageType(program, typeId)[3]} * row[1];
    }
  }
  return total > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(total);
}

extern "C" int _zq_tg4_get_active_uniform(LinkedProgram* program, int index, int bufferSize, int* length, char* name,
                                          int* type, int* size, int* location, int flag) {
  if (!ProgramValid(program) || index < 0) return -1;
  uint64_t running = 0;
  uint64_t wanted = static_cast<uint64_t>(index);
  for (uint32_t i = 0; i < ImageWords(program)[13]; ++i) {
    const uint32_t* row = UniformRow(program, i);
    const char* rowName = ImageName(program, row[0]);
    // running counts the uniforms in the rows before this one, and rows are walked until wanted
    // falls inside a row.
    if (flag != 0 && Hidden(rowName)) continue;
    int32_t typeId = static_cast<int32_t>(row[2]);
    uint64_t covers = typeId < 0 ? 1 : uint64_t{ImageType(program, typeId)[3]} * row[1];
    if (wanted >= running + covers) {
      running += covers;
      continue;
    }
    NameOut out{name, bufferSize};
    out.Put(rowName);
    // Built-in rows keep the row's own code, length and offset; ExpandStruct refines these for
    // user-typed rows.
    Found found{-typeId, row[1], uint64_t{row[3]} * 4};
    if (typeId >= 0 && !ExpandStruct(program, typeId, row, wanted, running, &out, &found)) return -1;
    out.Finish();
    // Unlike the attribute query, length is the number of characters actually stored.
    if (length != nullptr) *length = out.written;
    if (type != nullptr) *type = found.code;
    if (size != nullptr) *size = static_cast<int>(found.count);
    if (location != nullptr) *location = EncodeLocation(program, found.code, found.count, found.offset);
    return 1;
  }
  return -1;
}

extern "C" int _zq_tg4_get_active_uniform_location(LinkedProgram* program, const char* name) {
  if (!ProgramValid(program) || name == nullptr || name[0] == '\0') return -1;
  size_t first = PartLength(name);
  for (uint32_t i = 0; i < ImageWords(program)[13]; ++i) {
    const uint32_t* row = UniformRow(program, i);
    const char* rowName = ImageName(program, row[0]);
    // The query's first part must equal a whole row name, so "a" does not match row "ab". Rows are
    // tried in order, and the first one the rest of the name fits wins.
    if (std::strncmp(rowName, name, first) != 0 || rowName[first] != '\0') continue;
    int32_t location = LocateInRow(program, row, name + first);
    if (location >= 0) return location;
  }
  return -1;
}

extern "C" int _zq_tg4_get_active_uniform_type(LinkedProgram* program, int location) {
  UniformPlace place;
  if (!ProgramValid(program) || !DecodeLocation(program, location, &place)) return 0;
  // Codes outside 0 to kCodeLast give 0, as does a location that does not decode.
  return place.code >= 0 && place.code <= kCodeLast ? place.code : 0;
}

extern "C" int _zq_tg4_get_active_uniform_size(LinkedProgram* program, int location) {
  UniformPlace place;
  if (!ProgramValid(program) || !DecodeLocation(program, location, &place)) return -1;
  // The unsigned cast also puts negative codes above kCodeLast.
  if (static_cast<uint32_t>(place.code) > kCodeLast) return -1;
  return CodeComponents(place.code);
}

extern "C" int _zq_tg4_uniform_array_count(LinkedProgram* program, int location) {
  // A negative location gives 0 before the program is even checked.
  if (location < 0) return 0;
  UniformPlace place;
  if (!ProgramValid(program) || !DecodeLocation(program, location, &place)) return -1;
  return static_cast<int>(place.count);
}

extern "C" void* _zq_tg4_uniform_pointer(LinkedProgram* program, int location) {
  UniformPlace place;
  if (!ProgramValid(program) || !DecodeLocation(program, location, &place)) return nullptr;
  // A place past the constant buffer has no storage to point at.
  if (program->constants == nullptr || place.offset >= program->constantSize) return nullptr;
  return reinterpret_cast<char*>(program->constants) + place.offset;
}
