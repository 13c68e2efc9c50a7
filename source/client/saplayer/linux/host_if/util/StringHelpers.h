// Helpers for NUL-terminated 8-bit strings; ASCII case goes through the exported case tables.
#pragma once
#include <hostif/HostIfExports.h>

int StrEqual(const char* a, const char* b);
int VarStrEqual(const char* a, const char* b, int caseSensitive);
int StrCompare(const char* a, const char* b);
const char* StripPrefixCaseSensitive(const char* s, const char* prefix);
int ToInt(const char* s);
char* ConcatStr(const char* a, const char* b);  // new[]; null when either is null
char* CreateStr(const char* s);                 // new[] copy; null for null
char* CreateStr(const char* s, int n);          // first n bytes, terminated
const char* StrChr(const char* s, char ch);
const char* S_StrStr(const char* s, const char* sub);
const char* FlashStrIStr(const char* s, const char* sub);
bool CharIsUpper(char c);
bool CharIsLower(char c);
bool CharIsAlpha(char c);
int ParseHexChar(char c);
void deleteArray(char** list);  // each entry up to the first null one, then the list

// A byte converted through a case table.
inline char ToUpperChar(char c) { return static_cast<char>(c ^ g_toupper_map[static_cast<unsigned char>(c)]); }
inline char ToLowerChar(char c) { return static_cast<char>(c ^ g_tolower_map[static_cast<unsigned char>(c)]); }
