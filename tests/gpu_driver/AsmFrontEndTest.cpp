// Shader assembler front end: tokens and their values, strings, comments and line counting,
// syntax-error texts, the error buffer and the node pool.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "AsmTestSupport.h"
#include "asm/Node.h"

using tg4test::CountingAllocator;

namespace {
// Collects every message the library passes to Log, appended across calls, so each test that
// compares it clears it first.
std::string gLogged;
void Log(const char* message) { gLogged += message; }

// Parses a text with a 256-byte error buffer; the tree is released by the fixture.
class FrontEnd : public ::testing::Test {
 protected:
  // Each test starts with zeroed allocator counters and an empty buffer registered with the
  // library, so Error() yields "" until a message is actually written.
  void SetUp() override {
    CountingAllocator::Reset();
    error_[0] = '\0';
    _zq_tg4_asm_seterror_buffer(sizeof error_, error_);
  }
  // Unloads the last tree (unload ignores nullptr), then detaches error_ so the library keeps no
  // pointer into a finished fixture; any pool block not freed by now shows up in live.
  void TearDown() override {
    _zq_tg4_asm_unload_(unit_);
    _zq_tg4_asm_seterror_buffer(0, nullptr);
    EXPECT_EQ(0, CountingAllocator::live) << "pool blocks left";
  }
  // Frees the previous tree before loading, so one test can call Load many times and TearDown
  // still sees zero live blocks; poolBytes is the block size handed to the library, and a text
  // that fails to parse yields nullptr.
  AsmNode* Load(const std::string& text, int poolBytes = 4096) {
    _zq_tg4_asm_unload_(unit_);
    unit_ = _zq_tg4_asm_load_(text.c_str(), CountingAllocator::Alloc, CountingAllocator::Free, Log, poolBytes);
    return unit_;
  }
  // The first operand of a one-instruction text "op <operand>".
  AsmNode* Operand(const std::string& operand) {
    AsmNode* unit = Load("tg4_asm V1.0\nop " + operand + "\n");
    if (unit == nullptr) return nullptr;
    // unit->next is the first sentence, its child is the mnemonic "op", and the operands hang as a
    // list under the mnemonic.
    return unit->next->child->child;
  }
  // The buffer text counts only while the library reports an error, so stale contents are never
  // returned.
  std::string Error() const { return _zq_tg4_asm_geterror_() != nullptr ? error_ : ""; }

  AsmNode* unit_ = nullptr;
  // Per the buffer test, this keeps at most 254 characters of a message.
  char error_[256];
};

struct NumberCase {
  const char* text;
  int32_t kind;
  double value;
};

TEST_F(FrontEnd, NumberTokensAndTheirValues) {
  // A leading 0 means octal, which stops at the first non-octal digit while the token still spans
  // all digits ("0789" is 7). Values wrap or clamp to 32 bits ("4294967295u" is -1, "99999999999"
  // is INT32_MAX). An exponent or f suffix makes a float, and so does a sign before a leading zero
  // ("-012" is -12.0, not octal).
  const NumberCase cases[] = {
      {"017", NODE_INTEGER, 15},
      {"0x1F", NODE_INTEGER, 31},
      {"0X1fU", NODE_INTEGER, 31},
      {"12U", NODE_INTEGER, 12},
      {"12ul", NODE_INTEGER, 12},
      {"-0", NODE_INTEGER, 0},
      {"0789", NODE_INTEGER, 7},
      {"0u", NODE_INTEGER, 0},
      {"012u", NODE_INTEGER, 10},
      {"-5", NODE_INTEGER, -5},
      {"7L", NODE_INTEGER, 7},
      {"4294967295u", NODE_INTEGER, -1},
      {"99999999999", NODE_INTEGER, 2147483647},
      {"-99999999999", NODE_INTEGER, -2147483647.0 - 1},
      {"15E-1", NODE_FLOAT, 1.5},
      {"2f", NODE_FLOAT, 2},
      {"-012", NODE_FLOAT, -12},
      {"3e+2F", NODE_FLOAT, 300},
  };
  for (const NumberCase& c : cases) {
    AsmNode* node = Operand(c.text);
    ASSERT_NE(nullptr, node) << c.text << ": " << Error();
    EXPECT_EQ(c.kind, node->kind) << c.text;
    // Reading through the accessor that matches the kind lets one double comparison cover both
    // integer and float rows.
    double value =
        node->kind == NODE_FLOAT ? static_cast<double>(AsmNodeFloat(node)) : static_cast<double>(AsmNodeInt(node));
    EXPECT_EQ(c.value, value) << c.text;
    // Each text must lex as a single operand token, so a suffix such as "ul" or "F" belongs to the
    // number.
    EXPECT_EQ(nullptr, node->next) << c.text << " is more than one token";
  }
}

TEST_F(FrontEnd, NamesKeywordAndDecimalPoint) {
  // A leading '$' is part of a name, and a word that merely starts with the header keyword is an
  // ordinary identifier.
  AsmNode* node = Operand("$r1, tg4_asmx, _a9");
  ASSERT_NE(nullptr, node) << Error();
  EXPECT_STREQ("$r1", AsmNodeText(node));
  EXPECT_STREQ("tg4_asmx", AsmNodeText(node->next));
  EXPECT_EQ(NODE_IDENTIFIER, node->next->kind);
  // "1.5" is an integer, a '.' and an integer: no decimal point in numbers.
  EXPECT_EQ(nullptr, Operand("1.5"));
  // The header keyword itself is refused as an operand.
  EXPECT_EQ(nullptr, Operand("tg4_asm"));
}

TEST_F(FrontEnd, TreeOfLabelDirectiveAndInstruction) {
  // Label, directive and instruction on one line become three sibling sentences; the last line
  // needs no line break.
  AsmNode* unit = Load("tg4_asm V1.0\nmain: .func kernel\nadd.s32.p0::x $r1, a + 4\nend");
  ASSERT_NE(nullptr, unit) << Error();
  EXPECT_EQ(NODE_UNIT, unit->kind);
  AsmNode* label = unit->next;
  ASSERT_EQ(NODE_LABEL, label->kind);
  EXPECT_STREQ("main", AsmNodeText(label));
  AsmNode* directive = label->next;
  ASSERT_EQ(NODE_DIRECTIVE, directive->kind);
  EXPECT_STREQ("func", AsmNodeText(directive));
  EXPECT_STREQ("kernel", AsmNodeText(directive->child));
  AsmNode* add = directive->next;
  ASSERT_EQ(NODE_INSTRUCTION, add->kind);
  EXPECT_EQ(3, add->line);
  AsmNode* m = add->child;
  EXPECT_STREQ("add", AsmNodeText(m));
  // Dot qualifiers and the "::" scope follow the mnemonic in its next chain, while operands form
  // its child chain, with '+' kept as a node of its own.
  EXPECT_EQ(NODE_SUFFIX, m->next->kind);
  EXPECT_STREQ("s32", AsmNodeText(m->next));
  EXPECT_STREQ("p0", AsmNodeText(m->next->next));
  EXPECT_EQ(NODE_SCOPE, m->next->next->next->kind);
  EXPECT_STREQ("x", AsmNodeText(m->next->next->next));
  AsmNode* op = m->child;
  EXPECT_STREQ("$r1", AsmNodeText(op));
  EXPECT_STREQ("a", AsmNodeText(op->next));
  EXPECT_EQ(NODE_PLUS, op->next->next->kind);
  EXPECT_EQ(4, AsmNodeInt(op->next->next->next));
  AsmNode* end = add->next;
  ASSERT_EQ(NODE_INSTRUCTION, end->kind);
  EXPECT_EQ(4, end->line);
  EXPECT_EQ(nullptr, end->next);
}

TEST_F(FrontEnd, DirectiveArgumentsAndOffsets) {
  // Directive arguments form one flat list: "light.pos" gives a name and a suffix, "lowp vec4" two
  // names, "+8" a plus and an integer, and "#2" an integer.
  AsmNode* unit = Load("tg4_asm V1.0\n.typeinfo light.pos, lowp vec4, +8, #2, \"s\", 1e1\n");
  ASSERT_NE(nullptr, unit) << Error();
  AsmNode* a = unit->next->child;
  const int32_t kinds[] = {NODE_IDENTIFIER, NODE_SUFFIX,  NODE_IDENTIFIER, NODE_IDENTIFIER, NODE_PLUS,
                           NODE_INTEGER,    NODE_INTEGER, NODE_STRING,     NODE_FLOAT};
  for (int32_t kind : kinds) {
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(kind, a->kind);
    a = a->next;
  }
  EXPECT_EQ(nullptr, a);
}

TEST_F(FrontEnd, StringEscapes) {
  // "\0" stays in the text, the unknown escape "\q" is dropped, and the raw line break is kept as
  // '\n'.
  AsmNode* unit = Load("tg4_asm V1.0\n.ascii \"a\\0b\\q\\\"\\'\\?\\\\\\a\\b\\f\\n\\r\\t\\v\nz\"\n");
  ASSERT_NE(nullptr, unit) << Error();
  const char expected[] = {'a', 0, 'b', '"', '\'', '?', '\\', 7, 8, 12, 10, 13, 9, 11, '\n', 'z', 0};
  // sizeof expected covers the embedded NULs and the final terminator, which a string comparison
  // would stop at.
  EXPECT_EQ(0, std::memcmp(expected, AsmNodeText(unit->next->child), sizeof expected));
  // A raw line break inside a string is no line.
  EXPECT_EQ(2, unit->next->line);
}

TEST_F(FrontEnd, CommentsAndLineCounting) {
  // The block comment spans lines 3 to 5 and gives one line break; "end" is on line 6.
  AsmNode* unit = Load("tg4_asm V1.0\r\n\nnop /* a\nb\nc */\nend // x \\\n still\n\nnop // c \\\r\nend\n");
  ASSERT_NE(nullptr, unit) << Error();
  const int lines[] = {3, 6, 9, 10};
  AsmNode* n = unit->next;
  for (int line : lines) {
    ASSERT_NE(nullptr, n);
    EXPECT_EQ(NODE_INSTRUCTION, n->kind);
    EXPECT_EQ(line, n->line);
    n = n->next;
  }
  EXPECT_EQ(nullptr, n);
}

struct SyntaxCase {
  const char* text;
  const char* message;
};

TEST_F(FrontEnd, SyntaxErrorTexts) {
  const SyntaxCase cases[] = {
      {"end\n", "*E: parse error, expecting `T_SCRIPTIDENTIFIER' (1)\r\n"},
      {"", "*E: parse error, expecting `T_SCRIPTIDENTIFIER' (1)\r\n"},
      {"tg4_asm\n", "*E: parse error, expecting `T_SCRIPTVERSION' (1)\r\n"},
      {"tg4_asm V1.0 end\n", "*E: parse error, expecting `T_LF' (1)\r\n"},
      {"tg4_asm V1.0\n", "*E: parse error, expecting `T_SUFFIX' or `T_IDENTIFIER' or `T_LF' (2)\r\n"},
      {"tg4_asm V2.10.3\nnop\nnop /* open\n", "*E: parse error, expecting `$' (3)\r\n"},
      {"tg4_asm V1.0\nnop\n\nx: y:\n", "*E: parse error, expecting `$' (4)\r\n"},
      {"tg4_asm V1.0\n.d +x\n", "*E: parse error, expecting `T_INT' or `T_UINT10' or `T_UINT8' or `T_UINT16' (2)\r\n"},
      {"tg4_asm V1.0\nmov a,\n", "*E: parse error (2)\r\n"},
  };
  for (const SyntaxCase& c : cases) {
    // Log appends, so the text from the previous case is dropped first.
    gLogged.clear();
    EXPECT_EQ(nullptr, Load(c.text)) << c.text;
    EXPECT_EQ(c.message, Error()) << c.text;
    // The same text must reach both the buffer and the logger.
    EXPECT_EQ(c.message, gLogged) << c.text;
  }
}

TEST_F(FrontEnd, ErrorBufferKeepsSizeMinusTwoCharacters) {
  char small[10];
  _zq_tg4_asm_seterror_buffer(sizeof small, small);
  // The call returns the buffer; of "0123456789" only 10 - 2 = 8 characters are kept.
  EXPECT_EQ(small, _zq_tg4_asm_seterror_(nullptr, "%s", "0123456789"));
  EXPECT_STREQ("01234567", small);
  EXPECT_EQ(small, _zq_tg4_asm_geterror_());
  // Clearing resets the flag, after which the buffer is no longer reported.
  _zq_tg4_asm_clearerror_();
  EXPECT_EQ(nullptr, _zq_tg4_asm_geterror_());

  // A one-byte buffer still holds a string.
  char one = 'x';
  _zq_tg4_asm_seterror_buffer(1, &one);
  _zq_tg4_asm_seterror_(nullptr, "abc");
  EXPECT_EQ('\0', one);

  // Without a buffer the flag is still set and nothing is formatted or logged.
  gLogged.clear();
  _zq_tg4_asm_seterror_buffer(0, nullptr);
  EXPECT_EQ(nullptr, _zq_tg4_asm_seterror_(Log, "abc"));
  EXPECT_EQ("", gLogged);
  EXPECT_EQ(nullptr, _zq_tg4_asm_geterror_());
}

TEST_F(FrontEnd, RefusedArguments) {
  // A null text, a null allocator and a pool size of 0 are each refused with nullptr.
  EXPECT_EQ(nullptr, _zq_tg4_asm_load_(nullptr, CountingAllocator::Alloc, CountingAllocator::Free, nullptr, 4096));
  EXPECT_EQ(nullptr, _zq_tg4_asm_load_("tg4_asm V1.0\nend", nullptr, CountingAllocator::Free, nullptr, 4096));
  EXPECT_EQ(nullptr,
            _zq_tg4_asm_load_("tg4_asm V1.0\nend", CountingAllocator::Alloc, CountingAllocator::Free, nullptr, 0));
  // After Reset(1), a text that otherwise parses no longer loads.
  CountingAllocator::Reset(1);
  EXPECT_EQ(nullptr, Load("tg4_asm V1.0\nend"));
  // Unloading ignores anything that is not a unit handle.
  AsmNode notUnit{};
  notUnit.kind = NODE_LABEL;
  // A node whose kind is not NODE_UNIT is left alone, and so is nullptr.
  _zq_tg4_asm_unload_(&notUnit);
  _zq_tg4_asm_unload_(nullptr);
}

TEST_F(FrontEnd, SmallPoolChainsBlocksAndFreesThemAll) {
  std::string text = "tg4_asm V1.0\n";
  // Each line holds a label plus an instruction, which are two sentences, so 200 lines give 400.
  for (int i = 0; i < 200; ++i) text += "label" + std::to_string(i) + ": nop.stall $r1, 5\n";
  AsmNode* unit = Load(text, 128);
  ASSERT_NE(nullptr, unit) << Error();
  // A 128-byte pool needs many blocks, all chained to the unit; TearDown then checks that
  // unloading freed every one.
  EXPECT_GT(CountingAllocator::calls, 100);
  int sentences = 0;
  for (AsmNode* n = unit->next; n != nullptr; n = n->next) ++sentences;
  EXPECT_EQ(400, sentences);
}

TEST_F(FrontEnd, TokenLargerThanAPoolBlockIsRefused) {
  std::string name(5000, 'a');
  EXPECT_EQ(nullptr, Load("tg4_asm V1.0\n" + name + "\n"));
  EXPECT_EQ("*E: *E: _zq_tg4_asm : memory allocation failed (2)\r\n", Error());
  // The same name fits a pool of larger blocks.
  EXPECT_NE(nullptr, Load("tg4_asm V1.0\n" + name + "\n", 8192)) << Error();
  // A node that cannot get a new block fails the same way.
  _zq_tg4_asm_unload_(unit_);
  unit_ = nullptr;
  CountingAllocator::Reset(2);
  // With 32-byte blocks and Reset(2), the failure comes from getting a block for a node, and it
  // yields the same message.
  EXPECT_EQ(nullptr, Load("tg4_asm V1.0\nend\n", 32));
  EXPECT_EQ("*E: *E: _zq_tg4_asm : memory allocation failed (2)\r\n", Error());
}

}  // namespace
