// Instruction encoding: one table per group of "source line -> words, or the exact message",
// then the references left for the linker and the branch targets of the resolution pass.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "AsmTestSupport.h"

using tg4test::Assemble;
using tg4test::CountingAllocator;
using tg4test::Result;

namespace {
// The line under test is line 3; the symbols it may name are declared after it.
const char kDeclarations[] =
    ".shadertype vertex\n"
    ".section attribute\npos: .type vec4\n"
    ".section varying\ncol: .type vec4\n"
    ".section uniform\nk: .size 16\nsampler0: .type sampler2D\n"
    ".import ext\n";

struct Row {
  const char* line;
  std::vector<uint32_t> words;  // empty: the line is refused with the message
  // Compared verbatim, trailing newline included; it is empty for refused lines whose failure
  // prints nothing.
  const char* message;
};

// Wraps each line in a kernel function and puts kDeclarations after it, so forward references to
// pos, col, k, sampler0 and ext resolve.
void Check(const Row* rows, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const Row& row = rows[i];
    Result r = Assemble(std::string("main: .func kernel\n") + row.line + "\n" + kDeclarations);
    // An empty word list means the object must be null and the error text must match exactly;
    // otherwise there must be no error and the whole text section must match.
    if (row.words.empty()) {
      EXPECT_EQ(nullptr, r.object) << row.line;
      EXPECT_EQ(row.message, r.error) << row.line;
    } else {
      EXPECT_EQ("", r.error) << row.line;
      EXPECT_EQ(row.words, r.parsed.text) << row.line;
    }
  }
}

class AsmInstruction : public ::testing::Test {
 protected:
  // Zeroes the allocator counters so TearDown can tell whether every block was released after each
  // Assemble.
  void SetUp() override { CountingAllocator::Reset(); }
  void TearDown() override { EXPECT_EQ(0, CountingAllocator::live) << "blocks left"; }
};

TEST_F(AsmInstruction, QualifiersAndOperands) {
  // Small immediates fit in the first word, while 200, 1000 and -300 add a second one. $r16 is
  // accepted as a source but refused as a destination, and $r17 is not a register at all.
  // Qualifiers must come in the listed order, so ".stall.sat" fails, and a float such as "2f" is
  // not accepted as an offset.
  const Row rows[] = {
      {"add.s32 $r1, $r2, 5", {0x82050C00}, ""},
      {"add.s32 $r1, $r2, 200", {0x82480C01, 0x00000400}, ""},
      {"add.s32 $r1, $r2, 1000", {0x82680C01, 0x00000382}, ""},
      {"add.s32 $r1, $r16, $r2", {0x90820C00}, ""},
      {"add.s32 $r1, $r2, -300", {0x82540C01, 0xFFFFFE82}, ""},
      {"add.s32.p0.p1_eq.sat.stall $r1, $r2, $r3", {0x82830C03, 0x00A20120}, ""},
      {"add.s32.np1 $r1, $r2, $r3", {0x82830C01, 0x0000002C}, ""},
      {"add.s32.nwe $r1, $r2, $r3", {0x82830C01, 0x00000040}, ""},
      {"sub.s32 $r1, $r2, 200", {0x48820C05, 0x00000800}, ""},
      {"mad.f32 $r1, $r2, $r3, $r4", {0x83820F0D, 0x84000000}, ""},
      {"mad.f32 $r1, $r2, $r3, 130", {0x83820F0D, 0x02001000}, ""},
      {"logic.and $r1, -256, $r2", {0x82000D3D, 0x08000000}, ""},
      {"addc.s32.p1 $r1, $r2, $r3", {0x83820C11, 0x01000000}, ""},
      {"add.s32 $r1, $r2, k + 4", {0x82040C01, 0x00000002}, ""},
      {"mad.f32 $r1, pos, $r2, $r3", {0x82000F0D, 0x83000000}, ""},
      {"mad.f32 $r1, VERTEX_STRIDE + 3, $r2, $r3", {0x82030F0D, 0x83000000}, ""},
      {"logic.and $r1, -257, $r2", {}, "*E: tg4_asm(3): operand 'a' is too large(s8)\n"},
      {"add.s32 $r16, $r1, $r2", {}, "*E: tg4_asm(3): Invalid register $r16, ($r0 ~ $r16 registers are valid) \n"},
      {"add.s32 $r17, $r1, $r2", {}, "*E: tg4_asm(3): destination register(d) is not a register\n"},
      {"add.s32 5, $r1, $r2", {}, "*E: tg4_asm(3): destination register(d) is not a register\n"},
      {"add.s32", {}, "*E: tg4_asm(3): destination register(d) is missing.\n"},
      {"add.s32 $r1", {}, "*E: tg4_asm(3): operand 'a' is missing.\n"},
      {"sub.s32 $r1, $r2", {}, "*E: tg4_asm(3): operand 'b' is missing.\n"},
      {"mad.f32 $r1, $r2, $r3", {}, "*E: tg4_asm(3): operand 'c' is missing.\n"},
      {"add $r1, $r2, $r3", {}, "*E: tg4_asm(3): .dtype is missing\n"},
      {"add.s32.stall.sat $r1, $r2, $r3",
       {},
       "*E: tg4_asm(3): Check instruction qualifier: add.dtype[.nwe][.cond][.pred][.mod][.stall]\n"},
      {"shl.s32.sat $r1, $r2, $r3",
       {},
       "*E: tg4_asm(3): Check instruction qualifier: shl.dtype[.nwe][.cond][.pred][.stall]\n"},
      {"addc.s32 $r1, $r2, $r3", {}, "*E: tg4_asm(3): .carry is missing\n"},
      {"add.s32 $r1, $r2, main", {}, "*E: tg4_asm(3): operand should not be a .text section label\n"},
      {"mad.f32 $r1, k, $r2, $r3", {}, "*E: tg4_asm(3): operand 'a' should be an signed/unsigned 8bit immediate\n"},
      {"sub.s32 $r1, $r2, k", {}, "*E: tg4_asm(3): operand 'b' should be an signed/unsigned 8bit immediate\n"},
      {"add.s32 $r1, $r2, nothing", {}, "*E: tg4_asm(3): undefined identifier (nothing)\n"},
      {"add.s32 $r1, $r2, vec4", {}, "*E: tg4_asm(3): undefined label (vec4)\n"},
      {"add.s32 $r1, $r2, 2f", {}, "*E: tg4_asm(3): operand must be label or integer_offset or label+integer_offset\n"},
      {"load.u32.shared $r1, $r2, 70000", {}, "*E: tg4_asm(3): operand 'a' is too large(s16)\n"},
  };
  // The element count of the local array, passed along with it.
  Check(rows, sizeof rows / sizeof rows[0]);
}

TEST_F(AsmInstruction, ArithmeticLogicAndConversion) {
  // The two add.f32 rows encode alike, so an immediate in either source slot yields the same
  // words. sf.rcp expands to five words unless it is predicated, while sf.rsqrt stays one word. A
  // conversion from $s5 starts with the same five words as "mov $r1, $s5" and adds two more.
  const Row rows[] = {
      {"shl.u32 $r1, $r2, 3", {0x03820D34}, ""},
      {"add.f32 $r1, 1000, $r2", {0x82680F01, 0x00000382}, ""},
      {"add.f32 $r1, $r2, 1000", {0x82680F01, 0x00000382}, ""},
      {"min.u8 $r1, $r2, $r3", {0x8382092C}, ""},
      {"mul24h.u32 $r1, $r2, $r3", {0x83820D1C}, ""},
      {"logic.clr $r3", {0x00001D3C}, ""},
      {"logic.not $r3, $r4", {0x00841D3D, 0x05000000}, ""},
      {"logic.xor $r3, $r4, $r5", {0x85841D3D, 0x06000000}, ""},
      {"pack.short1 $r1, $r2, $r3", {0x83820D84}, ""},
      {"pack.byte2 $r1, $r2", {0x00820A84}, ""},
      {"pack.byte2.nwe $r1, $r2", {0x00820A85, 0x00000040}, ""},
      {"sf.rcp $r1, $r2", {0x09820537, 0x00D40040, 0x00820F96, 0x01810D03, 0x00000030}, ""},
      {"sf.rsqrt $r1, $r2", {0x01820F94}, ""},
      {"sf.rcp.p0 $r1, $r2", {0x00820F95, 0x00000020}, ""},
      {"sf.rcp $r1, 3", {0x00030F94}, ""},
      {"cvt.f32.s16.rz.normalize $r1, $r2", {0x23820F89, 0x02000000}, ""},
      {"cvt.f32.s8.sat $r1, $r2", {0x00820F89, 0x00000100}, ""},
      {"cvt.f32.u16 $r1, $s5",
       {0x1B800D81, 0x00000400, 0x03810D3F, 0x08000000, 0x04810D1A, 0x00810F8B, 0x03000000},
       ""},
      {"b2i.p1.b7 $r2", {0x0700158D, 0x01000000}, ""},
      {"shl.s16 $r1, $r2, 3", {}, "*E: tg4_asm(3): shl.dtype must be one of {s32,u32}\n"},
      {"mad.s32 $r1, $r2, $r3, $r4", {}, "*E: tg4_asm(3): mad.dtype must be one of {s8,u8,s16,u16,f16,f32}\n"},
      {"subc.f32.p0 $r1, $r2, $r3", {}, "*E: tg4_asm(3): subc.dtype must be one of {s8,u8,s16,u16,s32,u32}\n"},
      {"logic $r3", {}, "*E: tg4_asm(3): .logicop is missing\n"},
      {"logic.or.sat $r3, $r4, $r5",
       {},
       "*E: tg4_asm(3): Check instruction qualifier: logic.logicop[.nwe][.cond][.pred][.stall]\n"},
      {"pack $r1, $r2", {}, "*E: tg4_asm(3): .type is missing: pack.type[.nwe][.cond][.pred][.stall]\n"},
      {"sf $r1, $r2", {}, "*E: tg4_asm(3): .func is missing: sfu.func[.cond][.stall]\n"},
      {"sf.rcp.nwe $r1, $r2", {}, "*E: tg4_asm(3): Check instruction qualifier: sfu.func[.cond][.stall]\n"},
      {"cvt $r1, $r2",
       {},
       "*E: tg4_asm(3): .dtype is missing: cvt.dtype.atype[.cond][.mod][.round][.normalize][.stall]\n"},
      {"cvt.f32 $r1, $r2",
       {},
       "*E: tg4_asm(3): .atype is missing: cvt.dtype.atype[.cond][.mod][.round][.normalize][.stall]\n"},
      {"cvt.f32.s8.normalize.rz $r1, $r2",
       {},
       "*E: tg4_asm(3): Check instruction qualifier: cvt.dtype.atype[.cond][.mod][.round][.normalize][.stall]\n"},
      {"b2i.p4 $r2", {}, "*E: tg4_asm(3): .predreg is missing: b2i.predreg.bitnumber[.cond][.stall]\n"},
      {"b2i.p0.b32 $r2", {}, "*E: tg4_asm(3): .bitnumber is missing: b2i.predreg.bitnumber[.cond][.stall]\n"},
  };
  Check(rows, sizeof rows / sizeof rows[0]);
}

TEST_F(AsmInstruction, FlowControl) {
  // A trailing .stall adds 2 to the plain word (nop 0xC0 becomes 0xC2, join 0xD4 becomes 0xD6). A
  // literal branch distance is in bytes and is stored divided by 4 from bit 12 up, so "bra 8" puts
  // 2 there and gives 0x000020C8. "bra 2097148" stores 524287, the largest value, and 2097152 is
  // one step beyond it. "bra ext" to an import keeps distance 0.
  const Row rows[] = {
      {"nop", {0xC0}, ""},
      {"sync 5", {0xC0}, ""},
      {"nop.stall", {0xC2}, ""},
      {"end", {0xCE}, ""},
      {"join", {0xD4}, ""},
      {"join.stall", {0xD6}, ""},
      {"fork main", {0xD0}, ""},
      {"bra.p1.stall main", {0x00000ACA}, ""},
      {"bra 8", {0x000020C8}, ""},
      {"bra ext", {0xC8}, ""},
      {"end.stall", {}, "*E: tg4_asm(3): end instruction does not have qualifier: end\n"},
      {"sync.p0", {}, "*E: tg4_asm(3): Check instruction qualifier: sync[.stall] imm[6:0]\n"},
      {"join.x", {}, "*E: tg4_asm(3): Check instruction qualifier: join[.stall]\n"},
      {"fork.p0 main", {}, "*E: tg4_asm(3): Check instruction qualifier: fork[.stall] join_point\n"},
      {"bra.p0.x main", {}, "*E: tg4_asm(3): Check instruction qualifier: bra[.cond][.stall] target\n"},
      {"bra main + 1", {}, "*E: tg4_asm(3): too many operands: bra[.cond][.stall] target\n"},
      {"bra", {}, "*E: tg4_asm(0): target is missing: bra[.cond][.stall] target\n"},
      {"fork", {}, "*E: tg4_asm(0): joinpoint is missing: fork[.stall] joinpoint\n"},
      {"fork main, main", {}, "*E: tg4_asm(3): too many operands: fork[.stall] joinpoint\n"},
      {"bra k", {}, "*E: tg4_asm(3): operand should be a .text section label\n"},
      // The 20-bit field holds word distances of plus or minus 2^19.
      {"bra 2097148", {0x7FFFF0C8}, ""},
      {"bra -2097152", {0x800000C8}, ""},
      {"bra 2097152", {}, "*E: tg4_asm(3): jump label is too far(-4Mbyte~+4Mbyte)\n"},
      {"bra -2097156", {}, "*E: tg4_asm(3): jump label is too far(-4Mbyte~+4Mbyte)\n"},
  };
  Check(rows, sizeof rows / sizeof rows[0]);
}

TEST_F(AsmInstruction, MemoryTextureInterpolationPortsAndMoves) {
  // load.global takes two words and load.local three, and a wide offset such as 1000 adds one
  // more. $s1 moves in two words, while $s2, $s3 and $s5 expand into longer sequences, and a
  // swizzle on $s5 appends one further word.
  const Row rows[] = {
      {"load.global $r1, $r2, 8", {0x82080C02, 0x81000DBA}, ""},
      {"load.f32.global $r1, $r2, 1000", {0x82680C03, 0x00000382, 0x81000DBA}, ""},
      {"load.local $r1, $r2, 4", {0x82040C02, 0x81000DBB, 0x00000100}, ""},
      {"load.global $r1, 200, 8", {0x00500C03, 0x00000082, 0x81000DBA}, ""},
      {"load.s16.shared $r1, $r2, 8", {0x82000AB1, 0x00080200}, ""},
      {"store.u32.const $r2, 4, $r3", {0x828305B5, 0x00040340}, ""},
      {"store.global $r2, 4, $r3", {0x828305B5, 0x00040040}, ""},
      {"atomic.shared.global $r1, $r2, $r3, $r4", {0x83820DB9, 0x84020000}, ""},
      {"tex.lod sampler0, $r1, $r2, $r3", {0x838208A1, 0x00200000}, ""},
      {"tex sampler0 + 1, $r1, $r2, $r3, $r4", {0x838208A1, 0x84010000}, ""},
      {"lod $r1", {0x008105A4}, ""},
      {"intp col + 8, $r1", {0x00000F91, 0x04000000}, ""},
      {"intp col, $r1, $r2, $r3", {0x82830F91, 0x00000000}, ""},
      {"intp col, $r1, 5, $r3", {0x00830F91, 0x00000000}, ""},
      {"iop 1, $r1, $r2, $r3", {0x828105BD, 0x83010000}, ""},
      {"mov $r1, $r2", {0x1B820D80}, ""},
      {"mov.u32.sw0120 $r1, $r2", {0x24820D80}, ""},
      {"mov $r1, $s1", {0x1B820D81, 0x00000400}, ""},
      {"mov $r1, $s2",
       {0x1B800D81, 0x400, 0x01810D3F, 0x08B50000, 0x1B820D81, 0x400, 0x81010D03, 0x2A, 0x00810D8B, 0x03000000},
       ""},
      {"mov $r1, $s3",
       {0x1B800D81, 0x400, 0x02810D3F, 0x08B50000, 0x3B820D81, 0x01000400, 0x81010D03, 0x2A, 0x00810D8B, 0x03000000},
       ""},
      {"mov $r1, $s5", {0x1B800D81, 0x00000400, 0x03810D3F, 0x08000000, 0x04810D1A}, ""},
      {"mov.sw0120 $r1, $s5", {0x1B800D81, 0x00000400, 0x03810D3F, 0x08000000, 0x04810D1A, 0x24810D82}, ""},
      {"mov $r1, k + 300", {0x1B2C0D81, 0x00000102}, ""},
      {"load.s16.global $r1, $r2, 8", {}, "*E: tg4_asm(3): .dtype for global/local must be one of {s32,u32,f32}\n"},
      {"load $r1, $r2, 4", {}, "*E: tg4_asm(3): .storage is missing : load.storage[.cond][.stall]\n"},
      {"store.u32 $r1, 4, $r2", {}, "*E: tg4_asm(3): .storage is missing: store.storage[.cond][.stall]\n"},
      {"load.global.nwe $r1, $r2, 4", {}, "*E: tg4_asm(3): Check instruction qualifier: load.storage[.cond][.stall]\n"},
      {"load.global $r1, $r2", {}, "*E: tg4_asm(0): operand 'offset' is missing.\n"},
      {"store.global $r2, 4", {}, "*E: tg4_asm(0): operand 'a' is missing.\n"},
      {"load.global $r1, $r2, main", {}, "*E: tg4_asm(3): operand should not be a .text section label\n"},
      {"atomic.global $r1, $r2, $r3, $r4",
       {},
       "*E: tg4_asm(3): .storage is missing: atomic.func.storage[.cond][.stall]\n"},
      {"atomic $r1, $r2, $r3, $r4", {}, "*E: tg4_asm(3): .func is missing: atomic.func.storage[.cond][.stall]\n"},
      {"tex", {}, "*E: tg4_asm(0): Sampler is missing.\n"},
      {"tex.blur sampler0, $r1, $r2, $r3", {}, "*E: tg4_asm(3): .func is missing: tex.func[.cond][.stall]\n"},
      {"lod.sat $r1", {}, "*E: tg4_asm(3): Check instruction qualifier: lod[.cond][.stall]\n"},
      {"iop 2, $r1, $r2, $r3", {}, "*E: tg4_asm(3): Invalid portnumber: iop\n"},
      {"iop $r1, $r2, $r3", {}, "*E: tg4_asm(3): portnumber is missing: iop portnumber,a,b,c\n"},
      {"mov.s32 $r1, $r2", {}, "*E: tg4_asm(3): data type must be .u32: mov[.swizzle][.cond][.stall]\n"},
      {"mov.sw0123 $r1, $r2", {}, "*E: tg4_asm(3): Invalid swizzle\n"},
      {"mov.stall.p0 $r1, $r2", {}, "*E: tg4_asm(3): Check instruction qualifier: mov[.swizzle][.cond][.stall]\n"},
      {"mov $r1", {}, "*E: tg4_asm(3): operand 'a' is missing.\n"},
      {"mov $r1, $s4", {}, "*E: tg4_asm(3): gl_FrontFacing($s4) is not implemented yet\n"},
      // These two fail with no message of their own.
      {"mov.sw0120 $r1, $s2", {}, ""},
      {"intp col, $r1, k", {}, ""},
  };
  Check(rows, sizeof rows / sizeof rows[0]);
}

TEST_F(AsmInstruction, ReferencesInSourceOrder) {
  Result r = Assemble(
      ".shadertype vertex\n.section uniform\nk: .size 8\n.section varying\nv: .type vec4\n.import ext\n.text\n"
      "main: .func kernel\nadd.s32 $r1, $r2, k\nnop\nintp v + 4, $r1\nload.u32.const $r1, $r2, k + 4\nbra ext\nend\n");
  ASSERT_NE(nullptr, r.object) << r.error;
  // Words: add (2), nop (1), intp (2), load (2), bra (1), end (1).
  EXPECT_EQ((std::vector<uint32_t>{0x40000000, 0x00000005}), r.parsed.Find("k")->references);
  EXPECT_EQ(1u, r.parsed.Find("k")->flags);
  EXPECT_EQ((std::vector<uint32_t>{0x30000003}), r.parsed.Find("v")->references);
  EXPECT_EQ((std::vector<uint32_t>{0x50000007}), r.parsed.Find("ext")->references);
  EXPECT_EQ(9u, r.parsed.Find("ext")->section);
  // VERTEX_STRIDE is usable as an operand in the qualifier table, yet it gets no entry when
  // nothing names it.
  EXPECT_EQ(nullptr, r.parsed.Find("VERTEX_STRIDE"));  // not referred to
}

TEST_F(AsmInstruction, BranchTargetsResolvedAfterLayout) {
  // Word indexes: loop is 0, the three branches are 3 to 5, done is 6, and helper's loop is 7.
  Result r = Assemble(
      "main: .func kernel\n"
      "loop: nop\nnop\nnop\n"
      "bra.p1 loop\n"  // three words after loop: -3
      "bra done\n"     // forward, in the same function
      "bra helper\n"   // a global label
      "done: end\n"
      "helper: .func static\nloop: bra loop\n");
  ASSERT_NE(nullptr, r.object) << r.error;
  // Distances are counted in words from the branch. loop is -3 (0xFFFFD000 plus 0xAC8 for p1 and
  // the opcode), done and helper are both +2 (0x20C8), and the loop inside helper branches to
  // itself with distance 0, so each function's "loop" is its own label.
  EXPECT_EQ((std::vector<uint32_t>{0xC0, 0xC0, 0xC0, 0xFFFFDAC8, 0x000020C8, 0x000020C8, 0xCE, 0x000000C8}),
            r.parsed.text);
  // Resolved branches leave no references, and neither the local labels nor the static function
  // appears as a symbol.
  EXPECT_TRUE(r.parsed.symbols.size() == 1 && r.parsed.symbols[0].name == "main");  // no references to text
}

}  // namespace

namespace {
// Every row of the two largest name tables is found by its binary search with its own code.
TEST_F(AsmInstruction, EveryConditionAndBuiltInTypeIsFound) {
  const char* conditions[26] = {"false", "lt",  "eq",  "le",  "gt",  "ne",  "ge",   "num", "nan",
                                "ltu",   "equ", "leu", "gtu", "neu", "geu", "true", "ab",  "be",
                                "s",     "ns",  "z",   "nz",  "c",   "nv",  "v",    "nc"};
  // Expected code for the name at the same index; the last three run backwards (nc 23, v 24, nv
  // 25), so the codes are not simply the row positions.
  const uint32_t codes[26] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                              13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 25, 24, 23};
  for (int i = 0; i < 26; ++i) {
    // Only the condition changes between runs; the predicate register stays p2.
    Result r = Assemble(std::string("main: .func kernel\nadd.s32.p2_") + conditions[i] + " $r1, $r2, $r3\n");
    // A predicated add takes two words, so the condition lands in the second one.
    ASSERT_EQ(2u, r.parsed.text.size()) << conditions[i] << r.error;
    // Bits 16 to 23 of the second word must hold the code, bit 7, and 2 * 32 for p2; for example
    // "lt" (code 1) expects 1 | 0x80 | 64 = 0xC1.
    EXPECT_EQ(codes[i] | 0x80 | 2 * 32, (r.parsed.text[1] >> 16) & 0xFF) << conditions[i];
  }

  // firstCode is the code of the family's first name, and sizes lists each type's byte size in
  // name order.
  struct Family {
    const char* names;
    int firstCode;
    std::vector<int> sizes;
  };
  const Family families[] = {
      {"float vec2 vec3 vec4 mat2 mat3 mat4", 1, {4, 8, 12, 16, 16, 36, 64}},
      {"int ivec2 ivec3 ivec4", 8, {4, 8, 12, 16}},
      {"lp-float lp-vec2 lp-vec3 lp-vec4 lp-mat2 lp-mat3 lp-mat4", 12, {2, 4, 6, 8, 8, 18, 32}},
      {"lp-int lp-ivec2 lp-ivec3 lp-ivec4", 19, {2, 4, 6, 8}},
      {"bool bvec2 bvec3 bvec4", 23, {1, 2, 3, 4}},
      {"sampler1D sampler2D sampler3D samplerCube sampler1DShadow sampler2DShadow", 27, {1, 1, 1, 1, 1, 1}},
      {"char uchar short ushort uint long ulong half", 33, {1, 1, 2, 2, 4, 4, 4, 2}},
      {"char2 uchar2 short2 ushort2 int2 uint2 long2 ulong2 float2", 41, {2, 2, 4, 4, 8, 8, 8, 8, 8}},
      {"char4 uchar4 short4 ushort4 int4 uint4 long4 ulong4 float4", 50, {4, 4, 8, 8, 16, 16, 16, 16, 16}},
      {"char8 uchar8 short8 ushort8 int8 uint8 long8 ulong8 float8", 59, {8, 8, 16, 16, 32, 32, 32, 32, 32}},
      {"char16 uchar16 short16 ushort16 int16 uint16 long16 ulong16 float16", 68, {16, 16, 32, 32, 64, 64, 64, 64, 64}},
  };
  int rows = 0;
  for (const Family& f : families) {
    std::istringstream names(f.names);
    std::string name;
    for (int i = 0; names >> name; ++i, ++rows) {
      // "lp-" marks a low-precision entry, which is written in source as "lowp " followed by the
      // base name.
      std::string written = name.compare(0, 3, "lp-") == 0 ? "lowp " + name.substr(3) : name;
      // Exporting x makes it the first symbol, and its storage shows up in the parsed section
      // sizes.
      Result r = Assemble(".section const\nx: .type " + written + "\n.export x\n");
      ASSERT_NE(nullptr, r.object) << name << ": " << r.error;
      // Codes count down from 256: vec4 is 256 - 1 - 3 = 252, and float16 is 256 - 68 - 8 = 180.
      EXPECT_EQ(static_cast<uint32_t>(256 - f.firstCode - i), r.parsed.symbols[0].typeRef) << name;
      // Sizes are rounded up to a multiple of 4: bool 1 becomes 4, lp-mat3 18 becomes 20, and
      // char16 16 stays 16.
      EXPECT_EQ(static_cast<uint32_t>((f.sizes[i] + 3) & ~3), r.parsed.sizes[1]) << name;
    }
  }
  // 7 + 4 + 7 + 4 + 4 + 6 + 8 + 4 × 9 = 76 rows, so no name in any family was skipped.
  EXPECT_EQ(76, rows);
}
}  // namespace
