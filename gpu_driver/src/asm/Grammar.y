/* Grammar of the shader assembly language: a header line, then sentences of labels, directives
   and instructions. The actions build the parse tree the assembler passes walk. */
%define api.prefix {zq_tg4_asm_yy}
%define api.value.type {AsmList}
%define parse.error custom

%code requires {
#include "asm/Node.h"
// A list under construction: its first and last node, so appending stays constant time.
struct AsmList {
  AsmNode* head;
  AsmNode* tail;
};
}

%code {
#include <cstdio>
#include <cstring>

#include "asm/Error.h"

int zq_tg4_asm_yylex();

namespace {
// The parser's own messages in this system's wording.
const char* Translate(const char* message) {
  return std::strcmp(message, "memory exhausted") == 0 ? "parser stack overflow" : message;
}

AsmList Append(AsmList list, AsmList more) {
  list.tail->next = more.head;
  list.tail = more.tail;
  return list;
}

AsmList One(AsmNode* node) { return AsmList{node, node}; }
}  // namespace

#define YY_(Message) Translate(Message)
#define YYMAXDEPTH 10000
}

%token T_SCRIPTIDENTIFIER T_SCRIPTVERSION T_SUFFIX T_IDENTIFIER T_INT T_UINT10 T_UINT8 T_UINT16
%token T_FLOAT T_STRING T_SCOPE T_LF
%token ':' ',' '+' '#'

%%

file
  : header sentences           { g_zq_tg4_asm_result = $2.head; }
  | header sentences body      { g_zq_tg4_asm_result = Append($2, $3).head; }
  | header body                { g_zq_tg4_asm_result = $2.head; }
  ;

header
  : T_SCRIPTIDENTIFIER T_SCRIPTVERSION T_LF
  | header T_LF
  ;

sentences
  : body T_LF                  { $$ = $1; }
  | sentences body T_LF        { $$ = Append($1, $2); }
  | sentences T_LF             { $$ = $1; }
  ;

body
  : instruction                { $$ = $1; }
  | label instruction          { $$ = Append($1, $2); }
  | label directive            { $$ = Append($1, $2); }
  | label                      { $$ = $1; }
  | directive                  { $$ = $1; }
  ;

label
  : T_IDENTIFIER ':'           { $1.head->kind = NODE_LABEL; $$ = $1; }
  ;

directive
  : T_SUFFIX                   { $1.head->kind = NODE_DIRECTIVE; $$ = $1; }
  | T_SUFFIX arguments         { $1.head->kind = NODE_DIRECTIVE; $1.head->child = $2.head; $$ = $1; }
  ;

arguments
  : argument                   { $$ = $1; }
  | arguments ',' argument     { $$ = Append($1, $3); }
  | arguments T_IDENTIFIER     { $$ = Append($1, $2); }
  ;

argument
  : name                       { $$ = $1; }
  | integer                    { $$ = $1; }
  | T_FLOAT                    { $$ = $1; }
  | T_STRING                   { $$ = $1; }
  | offset                     { $$ = $1; }
  ;

offset
  : '+' integer                {
      AsmNode* plus = AsmAllocNode(NODE_PLUS, nullptr);
      if (plus == nullptr) YYABORT;
      $$ = Append(One(plus), $2);
    }
  | '#' integer                { $$ = $2; }
  ;

instruction
  : name                       {
      AsmNode* node = AsmAllocNode(NODE_INSTRUCTION, nullptr);
      if (node == nullptr) YYABORT;
      node->line = $1.head->line;
      node->child = $1.head;
      $$ = One(node);
    }
  | name operands              {
      AsmNode* node = AsmAllocNode(NODE_INSTRUCTION, nullptr);
      if (node == nullptr) YYABORT;
      node->line = $1.head->line;
      node->child = $1.head;
      $1.head->child = $2.head;
      $$ = One(node);
    }
  ;

name
  : T_IDENTIFIER               { $$ = $1; }
  | name T_SUFFIX              { $$ = Append($1, $2); }
  | name T_SCOPE T_IDENTIFIER  { $3.head->kind = NODE_SCOPE; $$ = Append($1, $3); }
  ;

operands
  : operand                    { $$ = $1; }
  | operands ',' operand       { $$ = Append($1, $3); }
  | operands '+' operand       {
      AsmNode* plus = AsmAllocNode(NODE_PLUS, nullptr);
      if (plus == nullptr) YYABORT;
      $$ = Append(Append($1, One(plus)), $3);
    }
  ;

operand
  : T_IDENTIFIER               { $$ = $1; }
  | integer                    { $$ = $1; }
  | T_FLOAT                    { $$ = $1; }
  ;

integer
  : T_UINT8                    { $$ = $1; }
  | T_UINT10                   { $$ = $1; }
  | T_UINT16                   { $$ = $1; }
  | T_INT                      { $$ = $1; }
  ;

%%

// "parse error", with the accepted tokens when there are at most four of them.
static int yyreport_syntax_error(const yypcontext_t* context) {
  enum { kMost = 4 };
  yysymbol_kind_t expected[kMost + 1];
  int n = yypcontext_expected_tokens(context, expected, kMost + 1);
  char message[256] = "parse error";
  if (n > 0 && n <= kMost) {
    size_t at = std::strlen(message);
    for (int i = 0; i < n; ++i) {
      const char* name = expected[i] == YYSYMBOL_YYEOF ? "$" : yysymbol_name(expected[i]);
      at += static_cast<size_t>(std::snprintf(message + at, sizeof message - at, "%s`%s'",
                                              i == 0 ? ", expecting " : " or ", name));
    }
  }
  zq_tg4_asm_yyerror(message);
  return 0;
}

// The parser's error routine yyerror, renamed zq_tg4_asm_yyerror by the private prefix:
// "*E: <message> (<line>)" and CRLF, through the assembler's error buffer.
void zq_tg4_asm_yyerror(const char* message) {
  _zq_tg4_asm_seterror_(g_zq_tg4_asm_log, "*E: %s (%d)\r\n", message, g_zq_tg4_asm_linenumber);
}
