// OZM::Reader: reads JSON text into an OZM::Value tree. Departures from standard JSON: no
// exponents, a looser number syntax, raw control bytes in strings, a NUL byte where a token is
// expected ends the input, and only the first value of the text is read.
#pragma once
#include <SparvoJSON/JsonValue.h>
#include <SparvoJSON/SparvoJSONExport.h>
#include <glibmm/ustring.h>
#include <cstddef>
#include <string>
#include <vector>

namespace OZM {

class Arena;

class SPARVOJSON_API Reader {
 public:
  typedef char Char;
  typedef const Char* Location;

  // Deepest nesting of arrays and objects a document may use.
  static const int kMaxNesting = 1000;
  // The most memory one parse may take, counted as the reader allocates it (the document's
  // values, names and texts, and the lists its containers wait in while they are read). The
  // device's documents of a few kilobytes take a few tens of kilobytes, a 16 MiB document of
  // records 57 MB; an array of millions of empty objects would take 23 times its text. A parse
  // that would take more fails, as memory run out, before it takes more. Every parse has this
  // bound unless its reader is given another.
  static constexpr size_t kMaxMemory = size_t(256) << 20;

  enum TokenType {
    tokenEndOfStream = 0,
    tokenObjectBegin,
    tokenObjectEnd,
    tokenArrayBegin,
    tokenArrayEnd,
    tokenString,
    tokenNumber,
    tokenTrue,
    tokenFalse,
    tokenNull,
    tokenArraySeparator,
    tokenMemberSeparator,
    tokenComment,
    tokenError
  };

  class Token {
   public:
    TokenType mType;
    Location mStart;
    Location mEnd;
  };

  class ErrorInfo {
   public:
    Token mToken;
    Glib::ustring mMessage;
    Location mExtra;
  };

  // Holds the errors of the last parse.
  Reader();
  ~Reader();

  // Parses [beginDoc, endDoc) into root. The text must outlive the use of error messages.
  bool parse(const char* beginDoc, const char* endDoc, Value& root);
  // Parses a copy of the document kept by the reader.
  bool parse(const Glib::ustring& document, Value& root);
  Glib::ustring getFormatedErrorMessages() const;
  // The bound of this reader's parses from here on, in bytes (kMaxMemory until set).
  void setMemoryBound(size_t bytes);
  // True when the last parse failed because it would have taken more than the bound.
  bool passedMemoryBound() const { return mBudget.passed; }
  // The most memory the last parse counted against its bound at one time, in bytes: what it
  // had taken (the waiting lists it started with too), and the room a step asked for a while.
  // A parse of the same text from the same start, bounded at this or more, reads it as this
  // one did.
  size_t countedMemory() const { return mBudget.peak > mBudget.used ? mBudget.peak : mBudget.used; }

 private:
  friend class Arena;
  // What a parse has taken against its bound. Blocks rounded up past what was asked are
  // counted whole, so `used` may pass the bound by that rounding; nothing more is taken then.
  struct Budget {
    size_t bound = kMaxMemory;
    size_t used = 0;
    size_t peak = 0;      // the most that fits() let through at once
    bool passed = false;  // something did not fit
    // True when `bytes` more fit within the bound; else the bound is passed.
    bool fits(size_t bytes) {
      if (used <= bound && bytes <= bound - used) {
        if (used + bytes > peak) peak = used + bytes;
        return true;
      }
      passed = true;
      return false;
    }
    // fits(), and then counted.
    bool take(size_t bytes) {
      if (!fits(bytes)) return false;
      used += bytes;
      return true;
    }
    // What is left within the bound.
    size_t left() const { return used < bound ? bound - used : 0; }
  };
  struct MemberCollector;
  struct ElementCollector;
  // Members and elements read, moved here byte for byte until their container takes them:
  // a stack of raw items, mapped once large, so that a large one is remapped, not copied.
  struct Staging {
    unsigned char* items = nullptr;
    size_t size = 0;  // in items
    size_t capacity = 0;
    size_t peak = 0;    // the most items waiting at once, as containers close
    size_t mapped = 0;  // bytes of mapped pages holding the items; 0: from malloc
    // Room for one more item of `itemSize` bytes; null when memory runs out or the list
    // would pass the budget.
    void* push(size_t itemSize, Budget& budget);
    bool grow(size_t itemSize, Budget& budget);
    // Bytes the list holds.
    size_t held(size_t itemSize) const { return mapped != 0 ? mapped : capacity * itemSize; }
    // Frees the list (it holds no items).
    void release();
  };
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  // The value at `p`, the reading position past blanks, into `value`, a fresh null; `depth`
  // counts the root as 1.
  bool readValue(Value& value, Location p, int depth);
  template <typename Add>
  bool readPlaced(Add add, Location& at, int depth, bool& outOfMemory);
  bool readObject(Value& value, Location start, int depth);
  bool readArray(Value& value, Location start, int depth);
  bool readNumber(Value& value, Location start);
  bool readNumberPast(Value& value, Location start, uint64_t digits, Location p);
  bool readOtherNumber(Value& value, Location start);
  static void StoreInteger(Value& value, bool negative, uint32_t integer);
  // A real token of `count` digits, `scale` of them after the point, the first 19 in `digits`:
  // its short form when it has one, else the general conversion of [start, end).
  bool readReal(Value& value, bool negative, uint64_t digits, size_t count, size_t scale, Location start, Location end);
  bool readString(Value& value, Location start, int depth);
  // The closing quote of the string opening at `open`, or null when the text ends first.
  Location findStringEnd(Location open);
  // The token at the reading position, for the errors and the recovery.
  bool readToken(Token& token);
  // Adds `message` on the token at the reading position.
  bool unexpected(const char* message);
  bool unexpectedAndRecover(const char* message, TokenType skipUntilToken);
  bool decodeLongReal(Location start, Location end, double& value);
  // The token's text decoded into the document's arena, NUL-terminated; null on an error.
  char* decodeString(Token& token, size_t& length);
  // decodeString() without the call for a text without escapes.
  char* decodeText(Token& token, size_t& length);
  // A member name: decodeString(), or the text of the same name read before. `misses` counts
  // an object's names in a row not read before; past a few the object's names are not looked
  // up (the members of a large map are mostly named once).
  const char* decodeName(Token& token, size_t& length, unsigned& misses);
  bool decodeUnicodeEscapeSequence(Token& token, Location& current, Location end, unsigned int& unicode);
  bool addError(const Glib::ustring& message, Token& token, Location extra = nullptr);
  bool recoverFromError(TokenType skipUntilToken);
  bool addErrorAndRecover(const Glib::ustring& message, Token& token, TokenType skipUntilToken);
  // "Out of memory" at the container opening at `start`, whose content found no room.
  void lostContainer(Location start);
  // "Out of memory", or the bound passed.
  Glib::ustring outOfMemory() const;
  void getLocationLineAndColumn(Location location, int& line, int& column) const;
  Glib::ustring getLocationLineAndColumn(Location location) const;

  std::vector<ErrorInfo> mErrors;  // a vector takes no memory until the first error
  Glib::ustring mDocument;
  Location mBegin;
  Location mEnd;
  Location mCurrent;
  Location mLastValueEnd;
  Value* mLastValue;
  Arena* mArena;        // the document being read
  Staging mMembers;     // members of the open objects, innermost last
  Staging mElements;    // elements of the open arrays, innermost last
  Budget mBudget;       // of the parse going on or the last one
  bool mEscaped;        // the last string scanned holds a backslash
  bool mLostContainer;  // a container's content found no room: the parse fails
  // Names read in this document, by slot: the length (0: none; longer names are not kept), the
  // text in the arena. Only the lengths are cleared for each document.
  static const size_t kNameSlots = 64;
  static const unsigned kNameMisses = 32;
  unsigned char mNameLengths[kNameSlots];
  const char* mNameTexts[kNameSlots];
  // The orders of the last small objects of this document, by their names' texts.
  Value::ObjectValues::OrderHint mOrderHint;
};

}  // namespace OZM
