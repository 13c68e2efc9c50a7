// Program queries on linked programs: attributes, the location encoding, enumeration of active
// uniforms with structs and arrays expanded, and the round trip from a reported name back to
// its location.
#include <gtest/gtest.h>

#include <string>

#include "LinkTestSupport.h"

using tg4test::CountingAllocator;
using tg4test::kFragmentMain;
using tg4test::Linked;

namespace {
class ProgramQuery : public tg4test::LinkTest {};

// Wraps the given declarations in a vertex source that exports gl_Position and has an empty kernel
// main, then links it with kFragmentMain; callers check program against null and print error on
// failure.
Linked WithUniforms(const std::string& declarations) {
  return tg4test::LinkSources(
      ".shadertype vertex\n.export gl_Position\n" + declarations + "\n.text\nmain: .func kernel\nend\n", kFragmentMain);
}

// One row as _zq_tg4_get_active_uniform reports it: the copied name plus the type, size and
// location written through its out-pointers.
struct Active {
  std::string name;
  int type, size, location;
};

// Asks for index 0, 1, 2, … until the query stops returning 1, so the number of rows is the first
// failing index; flag is passed through unchanged, and 1 leaves out the gl_ rows (see the
// StructsAndArraysExpanded test).
std::vector<Active> Enumerate(LinkedProgram* p, int flag = 1) {
  std::vector<Active> all;
  for (int i = 0;; ++i) {
    char name[64];
    // Starting at -1 makes the length check below fail if the call never writes the length.
    int length = -1;
    Active a{};
    if (_zq_tg4_get_active_uniform(p, i, sizeof name, &length, name, &a.type, &a.size, &a.location, flag) != 1) break;
    a.name = name;
    // The reported length must equal the length of the name actually stored in the 64-byte buffer.
    EXPECT_EQ(static_cast<int>(a.name.size()), length);
    all.push_back(a);
  }
  return all;
}

// Every active uniform's name locates to the location it was reported with.
void ExpectRoundTrip(LinkedProgram* p) {
  std::vector<Active> all = Enumerate(p);
  // The count query with the same flag must agree with the number of rows enumeration found.
  EXPECT_EQ(_zq_tg4_get_active_uniform_count(p, 1), static_cast<int>(all.size()));
  for (const Active& a : all) {
    EXPECT_NE(-1, a.location) << a.name;
    EXPECT_EQ(a.location, _zq_tg4_get_active_uniform_location(p, a.name.c_str())) << a.name;
    // The maximum length counts the terminator, so every name must be strictly shorter than it.
    EXPECT_LT(static_cast<int>(a.name.size()), _zq_tg4_get_active_uniform_max_length(p)) << a.name;
  }
}

TEST_F(ProgramQuery, AttributesByRowNameAndIndex) {
  Linked l = tg4test::LinkSources(
      ".shadertype vertex\n.export gl_Position\n.section attribute\nposition: .type vec4\n"
      "bones: .type mat3, #2\n.export position\n.export bones\n.text\nmain: .func kernel\nend\n",
      kFragmentMain);
  ASSERT_NE(nullptr, l.program) << l.error;
  LinkedProgram* p = l.program;
  // Attributes count per matrix row: position gives 1 row, and bones, an array of two mat3, gives
  // 2 × 3 = 6 rows, for 7 in all.
  EXPECT_EQ(7, _zq_tg4_get_active_attribute_count(p));       // 1 + 2 x 3 rows
  EXPECT_EQ(9, _zq_tg4_get_active_attribute_max_length(p));  // "position" and its NUL
  // A 4-byte buffer is deliberately too small for "position".
  char name[4];
  int length = 0, type = 0, size = 0, location = -1;
  EXPECT_EQ(1, _zq_tg4_get_active_attribute(p, 0, sizeof name, &length, name, &type, &size, &location));
  EXPECT_STREQ("pos", name);
  // The name is cut to three characters plus the terminator, yet the attribute query still reports
  // the full length 8 (the uniform query at the end of StructsAndArraysExpanded reports only the
  // written length).
  EXPECT_EQ(8, length);
  EXPECT_EQ(4, type);
  EXPECT_EQ(1, size);
  EXPECT_EQ(0, location);
  // Index 6 is the last row of bones. A null name buffer is accepted, and every row reports the
  // whole attribute: type 6, array size 2, location 1.
  EXPECT_EQ(1, _zq_tg4_get_active_attribute(p, 6, 0, nullptr, nullptr, &type, &size, &location));
  EXPECT_EQ(6, type);
  EXPECT_EQ(2, size);
  EXPECT_EQ(1, location);
  // Index 7 equals the count, so it is out of range just as -1 is.
  EXPECT_EQ(-1, _zq_tg4_get_active_attribute(p, 7, sizeof name, &length, name, &type, &size, &location));
  EXPECT_EQ(-1, _zq_tg4_get_active_attribute(p, -1, sizeof name, &length, name, &type, &size, &location));
  EXPECT_EQ(1, _zq_tg4_get_active_attribute_location(p, "bones"));
  EXPECT_EQ(-1, _zq_tg4_get_active_attribute_location(p, "bone"));
  EXPECT_EQ(-1, _zq_tg4_get_active_attribute_location(p, nullptr));
  // The mask has one bit per location: bit 0 for position and bit 1 for bones, giving 0x3.
  EXPECT_EQ(0x3u, _zq_tg4_get_active_attribute_mask(p));  // every row of bones carries index 1
}

TEST_F(ProgramQuery, LocationsCarryTypeAndOffset) {
  Linked l = WithUniforms(
      ".section uniform\na: .type vec2\nk: .type vec4\nf: .type float, #3\n"
      ".export a\n.export k\n.export f\n");
  ASSERT_NE(nullptr, l.program) << l.error;
  LinkedProgram* p = l.program;
  int k = _zq_tg4_get_active_uniform_location(p, "k");
  // The location packs the type above bit 23 and the byte offset in the low bits: 4 << 23 is
  // 0x02000000, and the offset is 8 because a (vec2) takes bytes 0 to 7.
  EXPECT_EQ(0x02000008, k);
  EXPECT_EQ(4, _zq_tg4_get_active_uniform_type(p, k));
  EXPECT_EQ(4, _zq_tg4_get_active_uniform_size(p, k));
  EXPECT_EQ(1, _zq_tg4_uniform_array_count(p, k));
  // The storage pointer is the program's constant buffer plus the offset field.
  EXPECT_EQ(reinterpret_cast<char*>(p->constants) + 8, _zq_tg4_uniform_pointer(p, k));

  int f = _zq_tg4_get_active_uniform_location(p, "f");
  // An array location carries 128 plus its index in the array-type table instead of the element
  // type, here 128 for the first entry; its offset is 24 = 8 for a plus 16 for k. The type query
  // still reports the element type (1).
  EXPECT_EQ(128 << 23 | 24, f);
  EXPECT_EQ(3, _zq_tg4_uniform_array_count(p, f));
  EXPECT_EQ(1, _zq_tg4_get_active_uniform_type(p, f));
  // Element 2 lies 2 × 4 bytes past element 0, and because the offset sits in the low bits, its
  // location is f + 8.
  EXPECT_EQ(f + 8, _zq_tg4_get_active_uniform_location(p, "f[2]"));
  EXPECT_EQ(f, _zq_tg4_get_active_uniform_location(p, "f[0]"));
  EXPECT_EQ(k, _zq_tg4_get_active_uniform_location(p, "k[0]"));
  // Refused cases: an index past the end, a negative index, an unclosed bracket, a second
  // subscript, a member access, an empty subscript, an unknown name, a name that only starts with
  // a real one, and a nonzero index on a non-array.
  for (const char* bad : {"f[3]", "f[-1]", "f[1", "f[1][0]", "f.x", "f[]", "g", "", "kk", "k[1]", "k[0][0]"}) {
    EXPECT_EQ(-1, _zq_tg4_get_active_uniform_location(p, bad)) << bad;
  }
  // One past the array-type table is no location.
  int past = (128 + 1) << 23;
  // The table holds only one entry, so type field 129 names nothing: type reads 0 and every other
  // query fails with -1 or null.
  EXPECT_EQ(0, _zq_tg4_get_active_uniform_type(p, past));
  EXPECT_EQ(-1, _zq_tg4_get_active_uniform_size(p, past));
  EXPECT_EQ(-1, _zq_tg4_uniform_array_count(p, past));
  EXPECT_EQ(nullptr, _zq_tg4_uniform_pointer(p, past));
  EXPECT_EQ(-1, _zq_tg4_uniformf(p, past, 1.0f));
  float out[16];
  EXPECT_EQ(-1, _zq_tg4_get_uniformfv(p, past, out));
  // A plain -1 location gives an array count of 0, not -1.
  EXPECT_EQ(0, _zq_tg4_uniform_array_count(p, -1));
  EXPECT_EQ(nullptr, _zq_tg4_uniform_pointer(p, -1));
  ExpectRoundTrip(p);
}

TEST_F(ProgramQuery, StructsAndArraysExpanded) {
  // S is a 12-byte struct; L is a 48-byte struct holding a float[2] and a nested S at +24.
  Linked l = WithUniforms(
      ".typeinfo S, 12\n.typeinfo S.a, float, +0\n.typeinfo S.b, vec2, +4\n"
      ".typeinfo L, 48\n.typeinfo L.pos, vec4, +0\n.typeinfo L.w, float, +16, #2\n.typeinfo L.s, 12, +24\n"
      ".typeinfo L.s.a, float, +0\n.typeinfo L.s.b, vec2, +4\n"
      ".section uniform\ns: .type S\nt: .type S, #2\nlights: .type L, #2\ngl_hidden: .type S\n"
      ".export s\n.export t\n.export lights\n.export gl_hidden\n");
  ASSERT_NE(nullptr, l.program) << l.error;
  LinkedProgram* p = l.program;
  std::vector<Active> all = Enumerate(p);
  std::vector<std::string> names;
  for (const Active& a : all) names.push_back(a.name);
  // Uniforms expand in declaration order and members in typeinfo order; element 0 carries no
  // subscript and later elements carry [i]. With flag 1, gl_hidden is left out.
  EXPECT_EQ(
      (std::vector<std::string>{"s.a", "s.b", "t.a", "t.b", "t[1].a", "t[1].b", "lights.pos", "lights.w", "lights.s.a",
                                "lights.s.b", "lights[1].pos", "lights[1].w", "lights[1].s.a", "lights[1].s.b"}),
      names);
  ASSERT_EQ(14u, all.size());
  // all[5] is t[1].b, a vec2, whose type is 2.
  EXPECT_EQ(2, all[5].type);
  EXPECT_EQ(2, all[7].size);                             // lights.w is one active uniform of two floats
  // The low 23 bits are the byte offset: s and t take 12 + 24 = 36 bytes before lights, element 1
  // adds 48, and w sits at +16.
  EXPECT_EQ(36 + 48 + 16, all[11].location & 0x7FFFFF);  // lights[1].w
  // With a zero flag the gl_ row takes part too.
  EXPECT_EQ(16u, Enumerate(p, 0).size());
  ExpectRoundTrip(p);
  // Names are cut to the buffer, with their terminator.
  char cut[4];
  int length = 0;
  // Index 4 is "t[1].a"; the 4-byte buffer holds three characters and the terminator, and null
  // type, size and location pointers are accepted.
  EXPECT_EQ(1, _zq_tg4_get_active_uniform(p, 4, sizeof cut, &length, cut, nullptr, nullptr, nullptr, 1));
  EXPECT_STREQ("t[1", cut);
  EXPECT_EQ(3, length);
  // Index 14 equals the row count, so it is out of range.
  EXPECT_EQ(-1, _zq_tg4_get_active_uniform(p, 14, sizeof cut, &length, cut, nullptr, nullptr, nullptr, 1));
}

// Each uniform has a different length (i + 2), so 129 array types are made.
TEST_F(ProgramQuery, ManyArrayTypesMoveTheTypeFieldDown) {
  std::string declarations = ".section uniform\n";
  for (int i = 0; i < 129; ++i) {
    std::string name = "u" + std::to_string(i);
    // Each declaration is followed by its own export line.
    declarations += name + ": .type float, #" + std::to_string(i + 2) + "\n.export " + name + "\n";
  }
  Linked l = WithUniforms(declarations);
  ASSERT_NE(nullptr, l.program) << l.error;
  LinkedProgram* p = l.program;
  ASSERT_EQ(129u, p->arrayTypeCount);
  // With this many array types, the type field starts at bit 15 instead of bit 23, which leaves 15
  // bits for the offset, that is, up to 32767.
  EXPECT_EQ(128 << 15, _zq_tg4_get_active_uniform_location(p, "u0"));
  // u1 follows u0's two floats, so its offset is 8 and its table index is 1.
  EXPECT_EQ((128 + 1) << 15 | 8, _zq_tg4_get_active_uniform_location(p, "u1"));
  EXPECT_EQ(3, _zq_tg4_uniform_array_count(p, (128 + 1) << 15));
  // Index 129 is one past the 129-entry table.
  EXPECT_EQ(-1, _zq_tg4_uniform_array_count(p, (128 + 129) << 15));
  // Offsets from 32768 bytes on cannot be expressed.
  EXPECT_EQ(-1, _zq_tg4_get_active_uniform_location(p, "u128"));
}

// The null pointer and a zeroed record take the same path: counts, indices, locations and setters
// give -1, the mask and type give 0, and pointers give null.
TEST_F(ProgramQuery, NullProgram) {
  LinkedProgram empty{};  // a record without an image counts as none
  for (LinkedProgram* p : {static_cast<LinkedProgram*>(nullptr), &empty}) {
    int i = 0;
    char name[8];
    EXPECT_EQ(-1, _zq_tg4_get_active_attribute_count(p));
    EXPECT_EQ(-1, _zq_tg4_get_active_attribute_max_length(p));
    EXPECT_EQ(-1, _zq_tg4_get_active_attribute(p, 0, 8, &i, name, &i, &i, &i));
    EXPECT_EQ(-1, _zq_tg4_get_active_attribute_location(p, "a"));
    EXPECT_EQ(0u, _zq_tg4_get_active_attribute_mask(p));
    EXPECT_EQ(-1, _zq_tg4_get_active_uniform_max_length(p));
    EXPECT_EQ(-1, _zq_tg4_get_active_varying_count(p));
    EXPECT_EQ(-1, _zq_tg4_get_active_uniform_count(p, 1));
    EXPECT_EQ(-1, _zq_tg4_get_active_uniform(p, 0, 8, &i, name, &i, &i, &i, 1));
    EXPECT_EQ(-1, _zq_tg4_get_active_uniform_location(p, "a"));
    EXPECT_EQ(0, _zq_tg4_get_active_uniform_type(p, 0x02000008));
    EXPECT_EQ(-1, _zq_tg4_get_active_uniform_size(p, 0x02000008));
    EXPECT_EQ(-1, _zq_tg4_uniform_array_count(p, 0x02000008));
    EXPECT_EQ(nullptr, _zq_tg4_uniform_pointer(p, 0x02000008));
    EXPECT_EQ(-1, _zq_tg4_uniformi(p, 0x02000008, 1));
    EXPECT_EQ(-1, _zq_tg4_get_uniformiv(p, 0x02000008, &i));
  }
}

}  // namespace
