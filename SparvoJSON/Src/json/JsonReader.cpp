// OZM::Reader: recursive descent straight over the bytes; a token scanner names the errors.
#include <SparvoJSON/JsonReader.h>

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <tuple>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "json/JsonArena.h"
#include "json/JsonArray.h"
#include "json/JsonNameSort.h"
#include "json/JsonPages.h"

namespace OZM {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The UTF-8 bytes of cp at out; returns the end.
char* PutUtf8(char* out, unsigned int cp) {
  if (cp <= 0x7F) {
    *out++ = static_cast<char>(cp);
  } else if (cp <= 0x7FF) {
    *out++ = static_cast<char>(0xC0 | (cp >> 6));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp <= 0xFFFF) {
    *out++ = static_cast<char>(0xE0 | (cp >> 12));
    *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | (cp >> 18));
    *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

// The first double quote or backslash in [p, end), or end; sixteen bytes at a time where the
// processor has SSE2.
inline __attribute__((always_inline)) const char* FindQuoteOrBackslash(const char* p, const char* end) {
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  while (end - p >= 16) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    int hits = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)));
    if (hits != 0) return p + __builtin_ctz(static_cast<unsigned>(hits));
    p += 16;
  }
#endif
  while (p != end && *p != '"' && *p != '\\') ++p;
  return p;
}

template <typename Word>
inline bool SameWord(const char* a, const char* b) {
  Word x, y;
  memcpy(&x, a, sizeof(Word));
  memcpy(&y, b, sizeof(Word));
  return x == y;
}

// Member names are short: compared in place, a word at a time (the last word overlapping the
// one before), rather than through a call.
inline bool SameBytes(const char* a, const char* b, size_t length) {
  if (length >= 8) {
    for (size_t i = 0; i + 8 < length; i += 8) {
      if (!SameWord<uint64_t>(a + i, b + i)) return false;
    }
    return SameWord<uint64_t>(a + length - 8, b + length - 8);
  }
  if (length >= 4) return SameWord<uint32_t>(a, b) && SameWord<uint32_t>(a + length - 4, b + length - 4);
  for (size_t i = 0; i < length; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

// `length` bytes, from sizeof(Word) up to twice as many, as two words that may overlap.
template <typename Word>
inline void CopyEnds(char* to, const char* from, size_t length) {
  Word head, tail;
  memcpy(&head, from, sizeof(Word));
  memcpy(&tail, from + length - sizeof(Word), sizeof(Word));
  memcpy(to, &head, sizeof(Word));
  memcpy(to + length - sizeof(Word), &tail, sizeof(Word));
}

// Most texts of a document are short: copied in place, a word at a time, rather than through
// a call.
inline void SmallCopy(char* to, const char* from, size_t length) {
  if (length > 16) {
    memcpy(to, from, length);
  } else if (length >= 8) {
    CopyEnds<uint64_t>(to, from, length);
  } else if (length >= 4) {
    CopyEnds<uint32_t>(to, from, length);
  } else {
    for (size_t i = 0; i < length; ++i) to[i] = from[i];
  }
}

// A malloc'd copy of the bytes up to the first NUL, as a string value keeps them.
char* CopyUpToNul(const char* text, size_t length) {
  const void* nul = memchr(text, '\0', length);
  if (nul != nullptr) length = static_cast<const char*>(nul) - text;
  char* buffer = static_cast<char*>(malloc(length + 1));
  if (buffer == nullptr) return nullptr;
  memcpy(buffer, text, length);
  buffer[length] = '\0';
  return buffer;
}

// The powers of ten that a double holds exactly.
const double kExactPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                              1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Most bytes looked at are above the blanks: one comparison tells them apart.
inline bool IsBlank(char c) {
  const uint64_t kBlanks = uint64_t(1) << ' ' | uint64_t(1) << '\n' | uint64_t(1) << '\r' | uint64_t(1) << '\t';
  unsigned byte = static_cast<unsigned char>(c);
  return byte <= ' ' && (kBlanks >> byte & 1) != 0;
}

inline const char* SkipBlanks(const char* p, const char* end) {
  while (p != end && IsBlank(*p)) ++p;
  return p;
}

// A byte of a number token.
inline bool IsNumberByte(char c) { return (c >= '0' && c <= '9') || c == '-' || c == '.'; }

// The byte at p, or 0 (the end of the input, as a NUL byte is) at the end.
inline char ByteAt(const char* p, const char* end) { return p != end ? *p : '\0'; }

// Digits from p on into `digits` (wrapping past 19 of them); returns the end of the run.
inline const char* Digits(const char* p, const char* end, uint64_t& digits) {
  for (; p != end; ++p) {
    unsigned digit = static_cast<unsigned char>(*p) - static_cast<unsigned>('0');
    if (digit > 9) break;
    digits = digits * 10 + digit;
  }
  return p;
}

// Moves p past blanks and returns ByteAt(p, end).
inline char NextByte(const char*& p, const char* end) {
  for (; p != end; ++p) {
    if (!IsBlank(*p)) return *p;
  }
  return '\0';
}

// What a value starting with a byte is, by byte.
enum ValueStart : unsigned char { kNoValue, kContainer, kString, kNumber, kTrue, kFalse, kNull };
struct ValueStarts {
  ValueStart kind[256];
  constexpr ValueStarts() : kind() {
    kind[static_cast<unsigned char>('{')] = kind[static_cast<unsigned char>('[')] = kContainer;
    kind[static_cast<unsigned char>('"')] = kString;
    for (char c = '0'; c <= '9'; ++c) kind[static_cast<unsigned char>(c)] = kNumber;
    kind[static_cast<unsigned char>('-')] = kNumber;
    kind[static_cast<unsigned char>('t')] = kTrue;
    kind[static_cast<unsigned char>('f')] = kFalse;
    kind[static_cast<unsigned char>('n')] = kNull;
  }
};
constexpr ValueStarts kValueStarts;

}  // namespace

namespace {

// Waiting lists from kMapFrom bytes on are mapped pages (JsonPages.h), `mapped` bytes of them.
void FreeList(unsigned char* items, size_t mapped) {
  if (mapped != 0) {
    GivePages(items, mapped);
  } else {
    free(items);
  }
}

// The waiting lists of a thread's last reader, kept for its next one: a fresh list of the size
// a large container needs would cost a page fault for each of its pages on every parse. A list
// is kept up to 4 MiB (an array of 262,144 elements, an object of 131,072 members), and not
// when its reader used less than a quarter of a large one; a larger one goes back to the
// thread's pieces, within their bound (JsonPages.cpp). So a thread keeps at most 40 MiB for
// its next parse. Kept lists go when the thread ends; a reader made after that (in a
// destructor run at exit) starts with fresh lists and frees them itself.
struct WaitingList {
  unsigned char* items;
  size_t capacity;  // in items
  size_t mapped;
};

// Plain data, so that it stays usable while the thread's objects are destroyed in any order.
struct KeptLists {
  WaitingList members;
  WaitingList elements;
  // Bytes of the last list of each kind given back to the thread's pieces, cut to what its
  // reader used: the next list of that kind that needs pages asks for as much at once, and
  // so finds that piece again.
  size_t memberPiece;
  size_t elementPiece;
  bool ended;  // the thread is ending: nothing more is kept
};
thread_local KeptLists tKeptLists;

// Frees the kept lists as the thread ends.
struct ListsEnd {
  bool armed = false;
  ~ListsEnd() {
    KeptLists& kept = tKeptLists;
    kept.ended = true;
    FreeList(kept.members.items, kept.members.mapped);
    FreeList(kept.elements.items, kept.elements.mapped);
    kept.members = WaitingList{};
    kept.elements = WaitingList{};
  }
};
thread_local ListsEnd tListsEnd;

WaitingList TakeList(WaitingList& kept) {
  WaitingList taken = kept;
  kept = WaitingList{};
  return taken;
}

// The list goes back to `kept`, or is freed when `kept` holds one already, it is too large to
// keep or the thread is ending.
void GiveList(WaitingList& kept, unsigned char* items, size_t capacity, size_t mapped, size_t peak, size_t itemSize) {
  const size_t kLargest = size_t(4) << 20;
  const size_t kSmall = size_t(64) << 10;
  size_t bytes = capacity * itemSize;
  if (items == nullptr || tKeptLists.ended || kept.items != nullptr || bytes > kLargest ||
      (bytes > kSmall && peak < capacity / 4)) {
    if (mapped != 0 && !tKeptLists.ended) {
      mapped = TrimPages(items, mapped, std::max<size_t>(peak, 1) * itemSize);
      (itemSize == sizeof(Value) ? tKeptLists.elementPiece : tKeptLists.memberPiece) = mapped;
    }
    FreeList(items, mapped);
    return;
  }
  tListsEnd.armed = true;  // its destructor runs when the thread ends
  kept = WaitingList{items, capacity, mapped};
}

}  // namespace

Reader::Reader()
    : mBegin(nullptr),
      mEnd(nullptr),
      mCurrent(nullptr),
      mLastValueEnd(nullptr),
      mLastValue(nullptr),
      mArena(nullptr),
      mEscaped(false),
      mLostContainer(false) {
  KeptLists& kept = tKeptLists;
  WaitingList members = TakeList(kept.members);
  WaitingList elements = TakeList(kept.elements);
  mMembers.items = members.items;
  mMembers.capacity = members.capacity;
  mMembers.mapped = members.mapped;
  mElements.items = elements.items;
  mElements.capacity = elements.capacity;
  mElements.mapped = elements.mapped;
}

Reader::~Reader() {
  KeptLists& kept = tKeptLists;
  GiveList(kept.members, mMembers.items, mMembers.capacity, mMembers.mapped, mMembers.peak,
           sizeof(Value::ObjectValues::value_type));
  GiveList(kept.elements, mElements.items, mElements.capacity, mElements.mapped, mElements.peak, sizeof(Value));
}

bool Reader::parse(const Glib::ustring& document, Value& root) {
  mDocument = document;
  const char* begin = mDocument.c_str();
  return parse(begin, begin + mDocument.bytes(), root);
}

bool Reader::parse(const char* beginDoc, const char* endDoc, Value& root) {
  if (beginDoc == nullptr || endDoc == nullptr || endDoc < beginDoc) endDoc = beginDoc;
  mBegin = beginDoc;
  mEnd = endDoc;
  mCurrent = mBegin;
  mLastValueEnd = nullptr;
  mLastValue = nullptr;
  mErrors.clear();
  mMembers.size = 0;
  mElements.size = 0;
  memset(mNameLengths, 0, sizeof(mNameLengths));
  for (auto& slot : mOrderHint.slots) slot.count = 0;
  // The waiting lists kept from an earlier parse count against the bound; one that would take
  // much of it goes.
  mBudget.used = 0;
  mBudget.peak = 0;
  mBudget.passed = false;
  const size_t memberBytes = sizeof(Value::ObjectValues::value_type);
  if (mMembers.held(memberBytes) > mBudget.bound / 4) mMembers.release();
  if (mElements.held(sizeof(Value)) > mBudget.bound / 4) mElements.release();
  mBudget.used = mMembers.held(memberBytes) + mElements.held(sizeof(Value));
  BeginParse();
  mArena = Arena::Create(static_cast<size_t>(mEnd - mBegin), mBudget);
  if (mArena == nullptr) {
    Token token{tokenError, mBegin, mBegin};
    return addError(outOfMemory(), token);
  }
  mArena->follow(&mCurrent, mBegin, mEnd);
  // Read into a fresh value, which the readers fill without releasing anything, then handed to
  // the root. A failed scalar leaves the root as it was; a failed container replaces it with
  // what was read of it.
  Value value{Value::Fresh()};
  mCurrent = SkipBlanks(mCurrent, mEnd);
  mLostContainer = false;
  bool ok = readValue(value, mCurrent, 1) && !mLostContainer;
  if (ok || value.isContainer()) root.exchange(value);
  mArena->follow(nullptr, nullptr, nullptr);
  // Maps made by the parse hold the arena from here on; without them it goes now.
  mArena->share();
  mArena->release();
  mArena = nullptr;
  return ok;
}

bool Reader::readValue(Value& value, Location p, int depth) {
  switch (kValueStarts.kind[static_cast<unsigned char>(ByteAt(p, mEnd))]) {
    case kContainer: {
      mCurrent = p + 1;
      if (depth > kMaxNesting) {
        Token token{*p == '{' ? tokenObjectBegin : tokenArrayBegin, p, p + 1};
        return addError("Nesting too deep: more than 1000 levels of arrays and objects.", token);
      }
      return *p == '{' ? readObject(value, p, depth) : readArray(value, p, depth);
    }
    case kString: return readString(value, p, depth);
    case kNumber: return readNumber(value, p);
    case kTrue:
      if (mEnd - p >= 4 && memcmp(p, "true", 4) == 0) {
        mCurrent = p + 4;
        value.mType = booleanValue;
        value.mValue.mBool = true;
        return true;
      }
      break;
    case kFalse:
      if (mEnd - p >= 5 && memcmp(p, "false", 5) == 0) {
        mCurrent = p + 5;
        value.mType = booleanValue;
        value.mValue.mBool = false;
        return true;
      }
      break;
    case kNull:
      if (mEnd - p >= 4 && memcmp(p, "null", 4) == 0) {
        mCurrent = p + 4;
        return true;  // a fresh value is null
      }
      break;
    default: break;
  }
  return unexpected("Syntax error: value, object or array expected.");
}

bool Reader::readToken(Token& token) {
  mCurrent = SkipBlanks(mCurrent, mEnd);
  token.mStart = mCurrent;
  token.mType = tokenError;
  if (mCurrent == mEnd) {
    token.mType = tokenEndOfStream;
    token.mEnd = mCurrent;
    return true;
  }
  Char c = *mCurrent++;
  switch (c) {
    case '{': token.mType = tokenObjectBegin; break;
    case '}': token.mType = tokenObjectEnd; break;
    case '[': token.mType = tokenArrayBegin; break;
    case ']': token.mType = tokenArrayEnd; break;
    case '"': {
      Location close = findStringEnd(token.mStart);
      mCurrent = close != nullptr ? close + 1 : mEnd;
      if (close != nullptr) token.mType = tokenString;
      break;
    }
    case 't':
    case 'f':
    case 'n': {
      const char* rest = c == 't' ? "rue" : c == 'f' ? "alse" : "ull";
      size_t length = strlen(rest);
      if (static_cast<size_t>(mEnd - mCurrent) >= length && memcmp(mCurrent, rest, length) == 0) {
        mCurrent += length;
        token.mType = c == 't' ? tokenTrue : c == 'f' ? tokenFalse : tokenNull;
      }
      break;
    }
    case ',': token.mType = tokenArraySeparator; break;
    case ':': token.mType = tokenMemberSeparator; break;
    case 0: token.mType = tokenEndOfStream; break;
    default:
      if (IsNumberByte(c) && c != '.') {
        token.mType = tokenNumber;
        while (mCurrent != mEnd && IsNumberByte(*mCurrent)) ++mCurrent;
      }
      break;
  }
  token.mEnd = mCurrent;
  return true;
}

bool Reader::unexpected(const char* message) {
  Token token;
  readToken(token);
  return addError(message, token);
}

bool Reader::unexpectedAndRecover(const char* message, TokenType skipUntilToken) {
  Token token;
  readToken(token);
  return addErrorAndRecover(message, token, skipUntilToken);
}

inline Reader::Location Reader::findStringEnd(Location open) {
  Location p = open + 1;
  mEscaped = false;
  for (;;) {
    p = FindQuoteOrBackslash(p, mEnd);
    if (p == mEnd) return nullptr;
    if (*p == '"') return p;
    mEscaped = true;
    if (++p == mEnd) return nullptr;
    ++p;  // the escaped byte
  }
}

inline void* Reader::Staging::push(size_t itemSize, Budget& budget) {
  if (size == capacity && !grow(itemSize, budget)) return nullptr;
  return items + itemSize * size++;
}

bool Reader::Staging::grow(size_t itemSize, Budget& budget) {
  // A container's count is 32-bit and the list's bytes must not wrap: past either, memory has
  // run out as far as the document is concerned.
  const size_t most = std::min<size_t>(UINT32_MAX - 1, SIZE_MAX / itemSize);
  if (capacity >= most) return false;
  size_t grown = capacity < 64 ? 64 : std::min(capacity * 2, most);
  // Near the bound the list grows by what is left, and not at all past it.
  const size_t before = held(itemSize);
  if (!budget.fits(itemSize)) return false;
  grown = std::min(grown, capacity + budget.left() / itemSize);
  size_t wanted = grown * itemSize;
  void* moved;
  if (wanted < kMapFrom && mapped == 0) {
    moved = realloc(items, wanted);
  } else if (mapped != 0) {
    moved = GrowPages(items, mapped, size * itemSize, wanted);
  } else {
    const KeptLists& kept = tKeptLists;
    wanted = std::max(wanted, itemSize == sizeof(Value) ? kept.elementPiece : kept.memberPiece);
    moved = TakePages(wanted);
    if (moved != nullptr) {
      if (size != 0) memcpy(moved, items, size * itemSize);
      free(items);
    }
  }
  if (moved == nullptr) return false;
  if (wanted >= kMapFrom) {
    // Whole pages, or a larger piece kept from an earlier parse.
    mapped = wanted;
    grown = std::min(wanted / itemSize, most);
  }
  items = static_cast<unsigned char*>(moved);
  capacity = grown;
  // Counted as held, rounding included.
  if (held(itemSize) > before) budget.used += held(itemSize) - before;
  return true;
}

void Reader::Staging::release() {
  FreeList(items, mapped);
  *this = Staging();
}

// Hands the members read so far to their container however the container's reading ends, so
// that a failed parse keeps what was built. They wait in mMembers until their count is known.
// Without room for them they are released, and the parse fails.
struct Reader::MemberCollector {
  typedef Value::ObjectValues::value_type Entry;
  Reader& reader;
  Location start;
  Value::ObjectValues* map;
  Staging& members;
  size_t first;
  ~MemberCollector() {
    Entry* read = reinterpret_cast<Entry*>(members.items) + first;
    uint32_t count = static_cast<uint32_t>(members.size - first);
    // Sorting many names takes a little room of its own for a while.
    const size_t scratch = namesort::SortScratch(count);
    if ((scratch != 0 && !reader.mBudget.fits(scratch)) || !map->adopt(read, count, &reader.mOrderHint)) {
      for (uint32_t i = 0; i < count; ++i) {
        if (read[i].second.ownsPayload()) read[i].second.~Value();
      }
      reader.lostContainer(start);
    }
    members.peak = std::max(members.peak, members.size);
    members.size = first;
  }
  // A null member under `name` at the end of the waiting list; null when memory runs out.
  Value* add(const char* name) {
    // A name at an address a key cannot hold is refused as memory run out.
    if (!Value::CZString::Holds(name)) return nullptr;
    void* room = members.push(sizeof(Entry), reader.mBudget);
    if (room == nullptr) return nullptr;
    return &(new (room) Entry(std::piecewise_construct, std::forward_as_tuple(name, Value::CZString::MapText()),
                              std::forward_as_tuple(Value::Fresh())))
                ->second;
  }
};

// The same for an array's elements, which wait in mElements until their count is known.
struct Reader::ElementCollector {
  Reader& reader;
  Location start;
  Value::ArrayValues* array;
  Staging& elements;
  size_t first;
  ~ElementCollector() {
    const Value* read = reinterpret_cast<const Value*>(elements.items) + first;
    uint32_t count = static_cast<uint32_t>(elements.size - first);
    if (!array->adopt(read, count)) {
      for (uint32_t i = 0; i < count; ++i) const_cast<Value*>(read + i)->~Value();
      reader.lostContainer(start);
    }
    elements.peak = std::max(elements.peak, elements.size);
    elements.size = first;
  }
  // A null element at the end of the waiting list; null when memory runs out.
  Value* add() {
    void* room = elements.push(sizeof(Value), reader.mBudget);
    return room != nullptr ? new (room) Value(Value::Fresh()) : nullptr;
  }
};

// A container read whole whose content found no room when it closed: it stays empty.
void Reader::lostContainer(Location start) {
  Token token{*start == '{' ? tokenObjectBegin : tokenArrayBegin, start, start + 1};
  addError(outOfMemory(), token);
  mLostContainer = true;
}

Glib::ustring Reader::outOfMemory() const {
  if (!mBudget.passed) return "Out of memory";
  return "Out of memory: the document would take more than " + std::to_string(mBudget.bound) + " bytes.";
}

void Reader::setMemoryBound(size_t bytes) { mBudget.bound = bytes; }

// A string's text in the arena. Without escapes it is the bytes as they stand, copied here
// rather than through decodeString(), which decodes escapes and reports a lack of memory.
inline char* Reader::decodeText(Token& token, size_t& length) {
  if (!mEscaped) {
    const size_t raw = static_cast<size_t>(token.mEnd - token.mStart) - 2;
    char* text = static_cast<char*>(mArena->allocate(raw + 1, 1));
    if (text != nullptr) {
      SmallCopy(text, token.mStart + 1, raw);
      text[raw] = '\0';
      length = raw;
      return text;
    }
  }
  return decodeString(token, length);
}

// A member or element is read into its place in the waiting list, whether or not the reading
// succeeds. A container is read into a room of its own first, as the list may move while its
// content is read, then moved into its place; without a place it is released. False when the
// value failed or memory ran out (outOfMemory). `at`: where the value may begin, blanks
// first; afterwards, as mCurrent, where it ends. The containers' loops keep their position in
// a local: read back from mCurrent after every step, it would wait each time on the store.
template <typename Add>
bool Reader::readPlaced(Add add, Location& at, int depth, bool& outOfMemory) {
  Location p = at;
  Char c = NextByte(p, mEnd);
  mCurrent = p;
  bool ok;
  if (c != '{' && c != '[') {
    Value* place = add();
    outOfMemory = place == nullptr;
    if (outOfMemory) return false;
    // Numbers, the most common members and elements, without the general dispatch; a short
    // integer without a sign, the most common number, in place.
    if (kValueStarts.kind[static_cast<unsigned char>(c)] == kNumber) {
      if (c == '-') {
        ok = readNumber(*place, p);
      } else {
        uint64_t digits = 0;
        Location end = Digits(p, mEnd, digits);
        Char next = ByteAt(end, mEnd);
        if (end - p <= 9 && end != p && next != '.' && next != '-') {
          mCurrent = end;
          at = end;
          StoreInteger(*place, false, static_cast<uint32_t>(digits));
          return true;
        }
        ok = readNumberPast(*place, p, digits, end);
      }
    } else {
      ok = readValue(*place, p, depth);
    }
    at = mCurrent;
    return ok;
  }
  alignas(Value) unsigned char room[sizeof(Value)];
  Value* value = new (room) Value(Value::Fresh());
  ok = readValue(*value, p, depth);
  Value* place = add();
  outOfMemory = place == nullptr;
  if (outOfMemory) {
    value->~Value();
    return false;
  }
  memcpy(static_cast<void*>(place), room, sizeof(Value));  // the room is forgotten
  at = mCurrent;
  return ok;
}

bool Reader::readObject(Value& value, Location start, int depth) {
  Value::ObjectValues* map = Value::ObjectValues::CreateIn(mArena);
  if (map == nullptr) {
    Token token{tokenObjectBegin, start, start + 1};
    return addErrorAndRecover(outOfMemory(), token, tokenObjectEnd);
  }
  value.mType = objectValue;
  value.mValue.mMap = map;
  MemberCollector members{*this, start, map, mMembers, mMembers.size};
  bool lastNameEmpty = true;
  unsigned nameMisses = 0;
  Location p = mCurrent;
  for (;;) {
    Char c = NextByte(p, mEnd);
    mCurrent = p;
    if (c == '}' && lastNameEmpty) {
      mCurrent = p + 1;
      return true;
    }
    Location close = c == '"' ? findStringEnd(p) : nullptr;
    if (close == nullptr) return unexpectedAndRecover("Missing '}' or object member name", tokenObjectEnd);
    mCurrent = close + 1;
    Token name{tokenString, p, close + 1};
    size_t length = 0;
    // Names past a run of misses are not looked up (see decodeName()): no call for them.
    const char* text = nameMisses >= kNameMisses ? decodeText(name, length) : decodeName(name, length, nameMisses);
    if (text == nullptr) return recoverFromError(tokenObjectEnd);
    lastNameEmpty = length == 0;

    p = close + 1;
    c = NextByte(p, mEnd);
    mCurrent = p;
    if (c != ':') return unexpectedAndRecover("Missing ':' after object member name", tokenObjectEnd);
    mCurrent = ++p;
    // A name read twice is kept twice here; the map keeps the later one.
    bool outOfMemory = false;
    if (!readPlaced([&] { return members.add(text); }, p, depth + 1, outOfMemory)) {
      if (outOfMemory) return addErrorAndRecover(this->outOfMemory(), name, tokenObjectEnd);
      return recoverFromError(tokenObjectEnd);
    }

    c = NextByte(p, mEnd);
    mCurrent = p + 1;
    if (c == ',') {
      ++p;
      continue;
    }
    if (c == '}') return true;
    mCurrent = p;
    return unexpectedAndRecover("Missing ',' or '}' in object declaration", tokenObjectEnd);
  }
}

bool Reader::readArray(Value& value, Location start, int depth) {
  Value::ArrayValues* array = Value::ArrayValues::CreateIn(mArena);
  if (array == nullptr) {
    Token token{tokenArrayBegin, start, start + 1};
    return addErrorAndRecover(outOfMemory(), token, tokenArrayEnd);
  }
  value.mType = arrayValue;
  value.mValue.mArray = array;
  ElementCollector elements{*this, start, array, mElements, mElements.size};
  Location p = mCurrent;
  if (NextByte(p, mEnd) == ']') {
    mCurrent = p + 1;
    return true;
  }
  for (;;) {
    bool outOfMemory = false;
    if (!readPlaced([&] { return elements.add(); }, p, depth + 1, outOfMemory)) {
      if (!outOfMemory) return recoverFromError(tokenArrayEnd);
      Token token{tokenArrayBegin, start, start + 1};
      return addErrorAndRecover(this->outOfMemory(), token, tokenArrayEnd);
    }

    Char c = NextByte(p, mEnd);
    mCurrent = p + 1;
    if (c == ',') {
      ++p;
      continue;
    }
    if (c == ']') return true;
    mCurrent = p;
    return unexpectedAndRecover("Missing ',' or ']' in array declaration", tokenArrayEnd);
  }
}

namespace {
// The short form of a real: [-]digits[.digits] whose digits without the point make an integer
// of at most 2^53, with at most 22 after the point. That integer and the power of ten are both
// exact doubles, so the one division gives the correctly rounded value, as the general
// conversion would.
inline bool ShortReal(bool negative, uint64_t digits, size_t count, size_t scale, double& value) {
  if (count == 0 || count > 19 || digits > (uint64_t(1) << 53) || scale > 22) return false;
  double magnitude = static_cast<double>(digits) / kExactPow10[scale];
  value = negative ? -magnitude : magnitude;
  return true;
}

}  // namespace

// A number token: the longest run of digits, '-' and '.'. Without a point or a further '-' it
// is an integer, unless a digit follows once the digits so far reach a tenth of the 32-bit
// range; then, like every other token, a real. The usual forms, [-]digits and
// [-]digits.digits, are read in one pass.
bool Reader::readNumber(Value& value, Location start) {
  Location first = start + (*start == '-');
  uint64_t digits = 0;
  Location p = Digits(first, mEnd, digits);
  return readNumberPast(value, start, digits, p);
}

// readNumber() once the digits after the sign, before `p`, are read into `digits`.
bool Reader::readNumberPast(Value& value, Location start, uint64_t digits, Location p) {
  bool negative = *start == '-';
  Location first = start + negative;
  size_t count = static_cast<size_t>(p - first);
  Char next = ByteAt(p, mEnd);
  if (next != '.' && next != '-' && count <= 19) {
    mCurrent = p;
    // The digits before the last reach the threshold exactly when all of them reach ten times it.
    const uint64_t threshold = negative ? 214748364u : 429496729u;
    if (digits < threshold * 10) {
      StoreInteger(value, negative, static_cast<uint32_t>(digits));
      return true;
    }
    return readReal(value, negative, digits, count, 0, start, p);
  }
  if (next == '.') {
    Location fraction = p + 1;
    p = Digits(fraction, mEnd, digits);
    size_t scale = static_cast<size_t>(p - fraction);
    next = ByteAt(p, mEnd);
    if (next != '.' && next != '-') {
      mCurrent = p;
      return readReal(value, negative, digits, count + scale, scale, start, p);
    }
  }
  return readOtherNumber(value, start);
}

// Any other number token, byte by byte.
bool Reader::readOtherNumber(Value& value, Location start) {
  Location p = start;
  bool negative = *p == '-';
  p += negative;
  const uint32_t threshold = negative ? 214748364u : 429496729u;
  uint32_t integer = 0;
  bool real = false;  // a point, a further '-', or an integer past the threshold
  uint64_t digits = 0;
  size_t count = 0;
  size_t scale = 0;
  bool point = false;
  bool shortForm = true;
  for (; p != mEnd; ++p) {
    unsigned digit = static_cast<unsigned char>(*p) - static_cast<unsigned>('0');
    if (digit <= 9) {
      if (integer >= threshold) {
        real = true;
      } else {
        integer = integer * 10 + digit;
      }
      if (++count <= 19) digits = digits * 10 + digit;  // more digits never take the short form
      scale += point;
    } else if (*p == '.') {
      shortForm = shortForm && !point;
      point = true;
      real = true;
    } else if (*p == '-') {
      shortForm = false;
      real = true;
    } else {
      break;
    }
  }
  mCurrent = p;
  if (!real) {
    StoreInteger(value, negative, integer);
    return true;
  }
  // Past 19 digits a token never takes the short form.
  return readReal(value, negative, digits, shortForm ? count : 20, scale, start, p);
}

void Reader::StoreInteger(Value& value, bool negative, uint32_t integer) {
  if (negative) {
    value.mType = intValue;
    value.mValue.mInt = -static_cast<Value::Int>(integer);
  } else if (integer <= 2147483647u) {
    value.mType = intValue;
    value.mValue.mInt = static_cast<Value::Int>(integer);
  } else {
    value.mType = uintValue;
    value.mValue.mUint = integer;
  }
}

bool Reader::readReal(Value& value, bool negative, uint64_t digits, size_t count, size_t scale, Location start,
                      Location end) {
  double result;
  if (!ShortReal(negative, digits, count, scale, result) && !decodeLongReal(start, end, result)) return false;
  value.mType = realValue;
  value.mValue.mReal = result;
  return true;
}

namespace {
// A number token's text in an error: the token, or its start when it is long (a token may be
// as long as the document, and the error is no part of the parse's bound).
const size_t kQuotedNumber = 32;

std::string QuotedToken(const char* start, const char* end) {
  if (static_cast<size_t>(end - start) <= kQuotedNumber) return std::string(start, end);
  return std::string(start, kQuotedNumber) + "...";
}

// The value of a number [start, end) that conversion found beyond the range of a double, as
// the C library reads it: infinity when a digit before the point is not zero (the number is at
// least 1), else zero; signed as the number.
double BeyondRange(const char* start, const char* end) {
  const bool negative = *start == '-';
  bool large = false;
  for (const char* p = start + negative; p != end && *p >= '0' && *p <= '9' && !large; ++p) large = *p != '0';
  const double magnitude = large ? HUGE_VAL : 0.0;
  return negative ? -magnitude : magnitude;
}
}  // namespace

// Reals beyond the short form: the general conversion of the longest prefix that is a number,
// read where it lies (a token may be as long as the document, and no copy of it is counted).
bool Reader::decodeLongReal(Location start, Location end, double& value) {
  auto result = std::from_chars(start, end, value);
  if (result.ec == std::errc::result_out_of_range) {
    value = BeyondRange(start, result.ptr);
  } else if (result.ec != std::errc()) {
    Token token{tokenNumber, start, end};
    return addError("'" + Glib::ustring(QuotedToken(start, end)) + "' is not a number.", token);
  }
  return true;
}

bool Reader::readString(Value& value, Location start, int depth) {
  Location close = findStringEnd(start);
  if (close == nullptr) return unexpected("Syntax error: value, object or array expected.");
  mCurrent = close + 1;
  Token token{tokenString, start, close + 1};
  size_t length = 0;
  char* text = decodeText(token, length);
  if (text == nullptr) return false;
  if (depth > 1) {
    // Kept by the arena with the container holding it.
    value.mType = stringValue;
    value.mValue.mString = text;
    value.mBorrowed = 1;
  } else {
    // A root outlives the arena: its text is copied, within the bound.
    if (!mBudget.take(length + 1)) return addError(outOfMemory(), token);
    value.adoptString(CopyUpToNul(text, length));
  }
  return true;
}

// Member names repeat across the records of a document: a name read before shares the text
// of its first reading, found through a small table by length and a few of its bytes.
const char* Reader::decodeName(Token& token, size_t& length, unsigned& misses) {
  size_t raw = static_cast<size_t>(token.mEnd - token.mStart) - 2;
  if (mEscaped || raw == 0 || misses >= kNameMisses) return decodeText(token, length);
  const char* bytes = token.mStart + 1;
  size_t hash = raw * 31 + static_cast<unsigned char>(bytes[0]) * 7 + static_cast<unsigned char>(bytes[raw - 1]) * 3 +
                static_cast<unsigned char>(bytes[raw / 2]);
  size_t slot = hash % kNameSlots;
  if (mNameLengths[slot] == raw && SameBytes(mNameTexts[slot], bytes, raw)) {
    length = raw;
    misses = 0;
    return mNameTexts[slot];
  }
  ++misses;
  char* text = decodeText(token, length);
  if (text != nullptr && raw <= UCHAR_MAX) {
    mNameLengths[slot] = static_cast<unsigned char>(raw);
    mNameTexts[slot] = text;
  }
  return text;
}

char* Reader::decodeString(Token& token, size_t& length) {
  Location current = token.mStart + 1;
  Location end = token.mEnd - 1;
  // Escapes only ever shorten the text.
  char* decoded = static_cast<char*>(mArena->allocate(static_cast<size_t>(end - current) + 1, 1));
  if (decoded == nullptr) {
    addError(outOfMemory(), token);
    return nullptr;
  }
  char* out = decoded;
  // Texts without escapes come here only when memory ran out (see decodeText()); the loop
  // copies them whole.
  while (current != end) {
    Location run = current;
    current = FindQuoteOrBackslash(current, end);
    memcpy(out, run, static_cast<size_t>(current - run));
    out += current - run;
    if (current == end) break;
    Char c = *current++;
    if (c == '"') break;
    if (current == end) {
      addError("Bad escape sequence in string", token, current);
      return nullptr;
    }
    Char escape = *current++;
    switch (escape) {
      case '"': *out++ = '"'; break;
      case '/': *out++ = '/'; break;
      case '\\': *out++ = '\\'; break;
      case 'b': *out++ = '\b'; break;
      case 'f': *out++ = '\f'; break;
      case 'n': *out++ = '\n'; break;
      case 'r': *out++ = '\r'; break;
      case 't': *out++ = '\t'; break;
      case 'u': {
        unsigned int unicode;
        if (!decodeUnicodeEscapeSequence(token, current, end, unicode)) return nullptr;
        // A high surrogate followed by an escaped low surrogate is one character.
        if (unicode >= 0xD800 && unicode <= 0xDBFF && end - current >= 6 && current[0] == '\\' && current[1] == 'u') {
          unsigned int low = 0;
          bool hex = true;
          for (int i = 2; i < 6; ++i) {
            int digit = HexDigit(current[i]);
            if (digit < 0) hex = false;
            low = low * 16 + static_cast<unsigned int>(digit < 0 ? 0 : digit);
          }
          if (hex && low >= 0xDC00 && low <= 0xDFFF) {
            unicode = 0x10000 + ((unicode - 0xD800) << 10) + (low - 0xDC00);
            current += 6;
          }
        }
        out = PutUtf8(out, unicode);
        break;
      }
      default: addError("Bad escape sequence in string", token, current); return nullptr;
    }
  }
  *out = '\0';
  length = static_cast<size_t>(out - decoded);
  return decoded;
}

bool Reader::decodeUnicodeEscapeSequence(Token& token, Location& current, Location end, unsigned int& unicode) {
  if (end - current < 4) {
    return addError("Bad unicode escape sequence in string: four digits expected.", token, current);
  }
  unicode = 0;
  for (int index = 0; index < 4; ++index) {
    int digit = HexDigit(*current++);
    if (digit < 0) {
      return addError("Bad unicode escape sequence in string: hexadecimal digit expected.", token, current);
    }
    unicode = unicode * 16 + static_cast<unsigned int>(digit);
  }
  return true;
}

bool Reader::addError(const Glib::ustring& message, Token& token, Location extra) {
  ErrorInfo info;
  info.mToken = token;
  info.mMessage = message;
  info.mExtra = extra;
  mErrors.push_back(info);
  return false;
}

bool Reader::recoverFromError(TokenType skipUntilToken) {
  size_t errorCount = mErrors.size();
  Token skip;
  for (;;) {
    readToken(skip);
    if (skip.mType == skipUntilToken || skip.mType == tokenEndOfStream) break;
  }
  mErrors.resize(errorCount);
  return false;
}

bool Reader::addErrorAndRecover(const Glib::ustring& message, Token& token, TokenType skipUntilToken) {
  addError(message, token);
  return recoverFromError(skipUntilToken);
}

void Reader::getLocationLineAndColumn(Location location, int& line, int& column) const {
  Location current = mBegin;
  Location lastLineStart = current;
  line = 0;
  while (current < location && current != mEnd) {
    Char c = *current++;
    if (c == '\r') {
      if (current != mEnd && *current == '\n') ++current;
      lastLineStart = current;
      ++line;
    } else if (c == '\n') {
      lastLineStart = current;
      ++line;
    }
  }
  column = static_cast<int>(location - lastLineStart) + 1;
  ++line;
}

Glib::ustring Reader::getLocationLineAndColumn(Location location) const {
  int line, column;
  getLocationLineAndColumn(location, line, column);
  char buffer[64];
  snprintf(buffer, sizeof(buffer), "Line %d, Column %d", line, column);
  return buffer;
}

Glib::ustring Reader::getFormatedErrorMessages() const {
  std::string formatted;
  for (const ErrorInfo& error : mErrors) {
    formatted += "* " + getLocationLineAndColumn(error.mToken.mStart).raw() + "\n";
    formatted += "  " + error.mMessage.raw() + "\n";
    if (error.mExtra != nullptr) {
      formatted += "See " + getLocationLineAndColumn(error.mExtra).raw() + " for detail.\n";
    }
  }
  return formatted;
}

}  // namespace OZM
