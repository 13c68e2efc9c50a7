// Shader linker layout: the worked example through the register words, attribute indexes and
// bindings, varying slots, globals shared by both stages, the constant buffer and the program
// record, with objects made by the assembler.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "LinkTestSupport.h"

using tg4test::CountingAllocator;
using tg4test::kFragmentMain;
using tg4test::kVertexMain;
using tg4test::Linked;
using tg4test::LinkOptions;
using tg4test::LinkSources;
using tg4test::Objects;

namespace {
// Adds nothing to tg4test::LinkTest; it only gives these layout tests their own suite name.
class LinkLayout : public tg4test::LinkTest {};

// Attribute rows as {index, row number} in image order.
std::vector<std::pair<int, int>> Rows(const Linked& l, const char* name) {
  std::vector<std::pair<int, int>> rows;
  const uint32_t* image = l.program->image;
  // image[11] is the attribute row count and image[12] the word offset of the first row. Rows are
  // six words each: row[0] is the byte offset of the NUL-terminated name from the image start,
  // row[3] the index and row[5] the row number.
  for (uint32_t i = 0; i < image[11]; ++i) {
    const uint32_t* row = image + image[12] + 6 * i;
    // Rows with any other name are skipped, and matches keep image order, so a matrix shows up as
    // one pair per row in row order.
    if (std::strcmp(reinterpret_cast<const char*>(image) + row[0], name) == 0) rows.emplace_back(row[3], row[5]);
  }
  return rows;
}

TEST_F(LinkLayout, WorkedExampleThroughTheRegisterWords) {
  Linked l = LinkSources(tg4test::VertexWith(".section attribute\npos: .type vec4\n.section varying\nuv: .type vec2\n"
                                             ".export pos\n.export uv\n"),
                         tg4test::FragmentWith(".section varying\nuv: .type vec2\n.export uv\n"));
  ASSERT_NE(nullptr, l.program) << l.error;
  EXPECT_EQ("", l.error);
  unsigned int r[12];
  // The twelve outputs come back in header-word order, so r[i] is header word 19 + i. The call
  // returns 1 for a program and -1 for a null one.
  ASSERT_EQ(1, _zq_tg4_get_registers(l.program, &r[0], &r[1], &r[2], &r[3], &r[4], &r[5], &r[6], &r[7], &r[8], &r[9],
                                     &r[10], &r[11]));
  // Stride 13 words; gl_Position in slots 2-5 behind one attribute index; 2048 / 52 = 39 -> 36.
  const unsigned int expected[12] = {52, 0, 52, 24, 52, 16, 0, 35, 0, 16, 0, 0};
  // The message names the header word rather than the output position, so a mismatch points
  // straight at the image.
  for (int i = 0; i < 12; ++i) EXPECT_EQ(expected[i], r[i]) << "header word " << 19 + i;
  EXPECT_EQ(1u, l.Header(15));  // the fragment stage reads slots 0-1: one register
  EXPECT_EQ(31u, l.Header(7));
  EXPECT_EQ(2u, l.Header(2));
  EXPECT_EQ(32u, l.Header(6));  // vertex code after the one fragment word
  EXPECT_EQ(32u, l.Header(0));
  EXPECT_EQ(31u, l.Header(1));
  // code points into the image at the word offset that Header(1) and Header(7) both give as 31.
  EXPECT_EQ(l.program->image + 31, l.program->code);
  EXPECT_EQ(4u, l.program->vertexEntry);
  EXPECT_EQ(0u, l.program->fragmentEntry);
  EXPECT_EQ(8u, l.program->codeSize);
  EXPECT_EQ(1u, l.program->valuesChanged);
  EXPECT_EQ(1u, l.program->one);
  EXPECT_EQ(l.Header(18) * 4, l.program->imageSize);
  // The image starts directly after the LinkedProgram record, in the same block.
  EXPECT_EQ(reinterpret_cast<unsigned int*>(l.program + 1), l.program->image);
  EXPECT_EQ(nullptr, l.program->constants);
  EXPECT_EQ(0u, l.program->constantSize);
  // Only the registers asked for are written.
  unsigned int position = 0;
  // Null output pointers are skipped. Only the fourth output, header word 22, is written, and it
  // holds the same 24 as expected[3].
  EXPECT_EQ(1, _zq_tg4_get_registers(l.program, nullptr, nullptr, nullptr, &position, nullptr, nullptr, nullptr,
                                     nullptr, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(24u, position);
  EXPECT_EQ(-1, _zq_tg4_get_registers(nullptr, &position, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                      nullptr, nullptr, nullptr, nullptr));
}

TEST_F(LinkLayout, AttributeIndexesWithAndWithoutBindings) {
  Linked free = LinkSources(
      tg4test::VertexWith(
          ".section attribute\na: .type vec4\nb: .type mat2\nc: .type float\n.export a\n.export b\n.export c\n"),
      kFragmentMain);
  ASSERT_NE(nullptr, free.program) << free.error;
  // Without bindings, indexes go out in declaration order. a takes 0, the mat2 b takes 1 and 2 as
  // rows 0 and 1, and c therefore starts at 3.
  EXPECT_EQ((std::vector<std::pair<int, int>>{{0, 0}}), Rows(free, "a"));
  EXPECT_EQ((std::vector<std::pair<int, int>>{{1, 0}, {1, 1}}), Rows(free, "b"));
  EXPECT_EQ((std::vector<std::pair<int, int>>{{3, 0}}), Rows(free, "c"));
  // Header(30) is the highest index in use, 3. Header(11) counts rows, not attributes: a, two for
  // b, and c make 4.
  EXPECT_EQ(3u, free.Header(30));
  EXPECT_EQ(4u, free.Header(11));
  EXPECT_EQ(2u, free.Header(16));  // "a" and its NUL

  LinkOptions bound;
  // m bound to 6 fills 6 and 7. The binding for "unused" names no declared attribute and the link
  // still succeeds, while the unbound v falls back to index 0.
  bound.bindings = {{6, "m"}, {2, "unused"}};
  Linked m =
      LinkSources(tg4test::VertexWith(".section attribute\nv: .type vec4\nm: .type mat2\n.export v\n.export m\n"),
                  kFragmentMain, bound);
  ASSERT_NE(nullptr, m.program) << m.error;
  EXPECT_EQ((std::vector<std::pair<int, int>>{{6, 0}, {6, 1}}), Rows(m, "m"));
  EXPECT_EQ((std::vector<std::pair<int, int>>{{0, 0}}), Rows(m, "v"));
  EXPECT_EQ(7u, m.Header(30));  // indexes used up to 8
  // Eight indexes times 16 gives the 128 expected in header word 24.
  EXPECT_EQ(8u * 16, m.Header(24));

  Linked wide =
      LinkSources(tg4test::VertexWith(".section attribute\na: .type vec4\nb: .type vec4\nc: .type vec4\nd: .type vec4\n"
                                      "e: .type mat4\n.export a\n.export b\n.export c\n.export d\n.export e\n"),
                  kFragmentMain);
  ASSERT_NE(nullptr, wide.program) << wide.error;
  // The four vec4 attributes take 0 to 3, so the mat4 starts at 4 and needs four rows. That makes
  // eight rows in all, in Header(11).
  EXPECT_EQ((std::vector<std::pair<int, int>>{{4, 0}, {4, 1}, {4, 2}, {4, 3}}), Rows(wide, "e"));
  EXPECT_EQ(8u, wide.Header(11));
}

TEST_F(LinkLayout, VaryingSlotsSharedByBothStages) {
  // Fragment varyings first; a float takes two slots, gl_PointSize one.
  Linked l =
      LinkSources(tg4test::VertexWith(".section varying\nf: .type float\nv: .type vec3\nonly: .type vec2\n"
                                      ".export f\n.export v\n.export only\n.export gl_PointSize\n"),
                  tg4test::FragmentWith(".section varying\nv: .type vec3\nf: .type float\n.export v\n.export f\n"));
  ASSERT_NE(nullptr, l.program) << l.error;
  // Fragment: v 0-3, f 4-5. Vertex: gl_Position 6-9, gl_PointSize 10, only 11-12.
  EXPECT_EQ(2u, l.Header(15));              // highest fragment slot 5
  EXPECT_EQ(6u * 4, l.Header(22));          // no attributes before the varyings
  // 13 words is the same register stride as the 52 bytes of header word 19 in the worked example.
  EXPECT_EQ(4u * 3 + 1, l.Header(19) / 4);  // slots up to 12: three registers
}

TEST_F(LinkLayout, GlobalsSharedOrderedAndActive) {
  Linked l =
      LinkSources(tg4test::VertexWith(
                      ".section uniform\ngl_x: .type float\nk: .type vec4\n_zq_tg4_y: .type float\nw: .type vec4, #3\n"
                      ".export gl_x\n.export k\n.export _zq_tg4_y\n.export w\n"),
                  tg4test::FragmentWith(".section uniform\nk: .type vec4\nv: .type vec4, #3\n.export k\n.export v\n"));
  ASSERT_NE(nullptr, l.program) << l.error;
  const uint32_t* image = l.program->image;
  // Five globals remain, since k is declared by both stages but gets one row.
  ASSERT_EQ(5u, l.Header(13));
  std::vector<std::string> names;
  std::vector<uint32_t> active, offsets;
  for (uint32_t i = 0; i < 5; ++i) {
    // Global rows are five words each from image[14]: row[0] is the name offset, row[3] the offset
    // in the constant buffer and row[4] the active flag.
    const uint32_t* row = image + image[14] + 5 * i;
    names.push_back(reinterpret_cast<const char*>(image) + row[0]);
    offsets.push_back(row[3]);
    active.push_back(row[4]);
  }
  // Driver-internal and built-in names move behind the others by swaps.
  EXPECT_EQ((std::vector<std::string>{"k", "v", "w", "gl_x", "_zq_tg4_y"}), names);
  // Only the two moved names, gl_x and _zq_tg4_y, are reported inactive.
  EXPECT_EQ((std::vector<uint32_t>{1, 1, 1, 0, 0}), active);
  // k takes 0 to 3, v's three vec4 take 4 to 15, w takes 16 to 27, and the two floats take 28 and
  // 29. The 30 words come to the 120 bytes of constantSize.
  EXPECT_EQ((std::vector<uint32_t>{0, 4, 16, 28, 29}), offsets);
  EXPECT_EQ(30u * 4, l.program->constantSize);
  EXPECT_EQ(30u, l.Header(3));
  // Two arrays of 3 vec4 give one array type.
  ASSERT_EQ(1u, l.program->arrayTypeCount);
  // v and w have the same element type and count, so they share this single entry with count 3.
  EXPECT_EQ(4u, l.program->arrayTypes[0].code);
  EXPECT_EQ(3u, l.program->arrayTypes[0].count);
  // Header(17) is the longest global name plus its NUL. Among these five that is "_zq_tg4_y".
  EXPECT_EQ(std::strlen("_zq_tg4_y") + 1, l.Header(17));
}

TEST_F(LinkLayout, InitializedDataStartsTheConstantBuffer) {
  Linked l = LinkSources(
      tg4test::VertexWith(".section const\nx: .type int, #2\n.word 7\n.word -3\n.section uniform\nu: .type float\n"
                          ".export x\n.export u\n"),
      tg4test::FragmentWith(".section const\ny: .size 4\n.word 0x11223344\n.export y\n"));
  ASSERT_NE(nullptr, l.program) << l.error;
  ASSERT_NE(nullptr, l.program->constants);
  // 4 bytes of y plus x's two 4-byte words give 12 bytes of data. u adds 4 more to make 16 in the
  // buffer.
  EXPECT_EQ(12u, l.program->dataSize);
  EXPECT_EQ(16u, l.program->constantSize);
  // Fragment data first, then the vertex data, then the uniform.
  EXPECT_EQ(0x11223344u, l.program->constants[0]);
  EXPECT_EQ(7u, l.program->constants[1]);
  // The .word -3 is stored as its 32-bit two's complement.
  EXPECT_EQ(0xFFFFFFFDu, l.program->constants[2]);
  EXPECT_EQ(3u, l.Header(8));
  EXPECT_EQ(l.Header(4), l.Header(6) + 1);  // data after the one vertex word
  // The initialized data is also copied into the image at the word Header(4) points to.
  EXPECT_EQ(0x11223344u, l.program->image[l.Header(4)]);
  const uint32_t* image = l.program->image;
  const uint32_t* rows = image + image[14];
  // Entries 3, 8 and 13 are the offset fields of the first three five-word rows. y is at 0, x at
  // 1, and u at 3 after x's two words.
  EXPECT_EQ((std::vector<uint32_t>{0, 1, 3}), (std::vector<uint32_t>{rows[3], rows[8], rows[13]}));  // y, x, u
}

TEST_F(LinkLayout, LocalMemoryAndItsMinimum) {
  const std::string vertex =
      ".shadertype vertex\n.export gl_Position\n.section local\nb: .size 16\n.export b\n"
      ".text\nmain: .func kernel\n.stacksize 8\nend\n";
  Linked l = LinkSources(vertex, kFragmentMain);
  ASSERT_NE(nullptr, l.program) << l.error;
  // stackSize is Header(5) times 256, as the next line checks.
  EXPECT_EQ(6u, l.Header(5));
  EXPECT_EQ(6u * 256, l.program->stackSize);
  LinkOptions larger;
  larger.minimumLocalBytes = 64;
  Linked m = LinkSources(vertex, kFragmentMain, larger);
  ASSERT_NE(nullptr, m.program) << m.error;
  // A 64-byte minimum lifts the count to 16, that is, 64 bytes in four-byte words.
  EXPECT_EQ(16u, m.Header(5));
}

TEST_F(LinkLayout, InfoLogIsTheCallersBufferAndDeleteFreesEveryBlock) {
  Linked l = LinkSources(tg4test::VertexWith(".section uniform\nw: .type vec4, #3\n.export w\n"), kFragmentMain);
  ASSERT_NE(nullptr, l.program) << l.error;
  ASSERT_NE(nullptr, l.program->arrayTypes);
  ASSERT_NE(nullptr, l.program->constants);
  // With an error buffer, the info log is that buffer itself, and after a successful link it holds
  // no text.
  EXPECT_NE(nullptr, zq_tg4_get_program_info_log(l.program));
  EXPECT_EQ(0u, zq_tg4_get_program_info_log_length(l.program));
  EXPECT_EQ(nullptr, zq_tg4_get_program_info_log(nullptr));
  EXPECT_EQ(0u, zq_tg4_get_program_info_log_length(nullptr));
  EXPECT_EQ(0, _zq_tg4_link_geterror_());
  // The error accessors report nothing once the link has returned, even though a buffer was
  // passed.
  EXPECT_EQ(nullptr, _zq_tg4_link_geterrormsg_());  // the buffer is gone after the link
  zq_tg4_delete_program(l.program, nullptr);        // no free function: nothing happens
  // A null program with a real free function is also a no-op, so the three blocks are still
  // counted as live before the real delete.
  zq_tg4_delete_program(nullptr, CountingAllocator::Free);
  EXPECT_EQ(3, CountingAllocator::live);  // program, constant buffer, array types
  zq_tg4_delete_program(l.program, CountingAllocator::Free);
  // Cleared so that l no longer holds the freed program.
  l.program = nullptr;

  LinkOptions none;
  none.errorBuffer = false;
  Linked quiet = LinkSources(kVertexMain, kFragmentMain, none);
  ASSERT_NE(nullptr, quiet.program);
  // Without an error buffer there is no info log at all, not an empty one.
  EXPECT_EQ(nullptr, zq_tg4_get_program_info_log(quiet.program));
  EXPECT_EQ(0u, zq_tg4_get_program_info_log_length(quiet.program));
}

}  // namespace
