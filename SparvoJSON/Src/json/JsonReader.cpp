// OZM::Reader: recursive descent over an in-place token scanner.
#include <SparvoJSON/JsonReader.h>

#include <locale.h>
#include <algorithm>
#include <charconv>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>
#include <tuple>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "json/JsonArena.h"
#include "json/JsonArray.h"

namespace OZM {

namespace {

const int kInitialNodes = 20;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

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
const char* FindQuoteOrBackslash(const char* p, const char* end) {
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

// Member names are short: compared in place rather than through a call.
bool SameBytes(const char* a, const char* b, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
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

// A real written as [-]digits[.digits], whose digits without the point make an integer of at
// most 2^53 and of which at most 22 follow the point: that integer and the power of ten are
// both exact doubles, so one division gives the correctly rounded value, as the general
// conversion would. False for any other token.
bool ParseShortReal(const char* p, const char* end, double& value) {
  bool negative = p != end && *p == '-';
  if (negative) ++p;
  uint64_t digits = 0;
  int count = 0;
  int scale = 0;
  bool point = false;
  for (; p != end; ++p) {
    unsigned digit = static_cast<unsigned char>(*p) - '0';
    if (digit <= 9) {
      if (++count > 19) return false;  // keeps the integer within 64 bits
      digits = digits * 10 + digit;
      scale += point;
    } else if (*p == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  if (count == 0 || digits > (uint64_t(1) << 53) || scale > 22) return false;
  double magnitude = static_cast<double>(digits) / kExactPow10[scale];
  value = negative ? -magnitude : magnitude;
  return true;
}

// Numbers are read the same whatever locale the process has selected.
locale_t CLocale() {
  static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return c;
}

}  // namespace

Reader::Reader()
    : mNodes(new Value*[kInitialNodes]),
      mNodesTop(0),
      mNodesCapacity(kInitialNodes),
      mBegin(nullptr),
      mEnd(nullptr),
      mCurrent(nullptr),
      mLastValueEnd(nullptr),
      mLastValue(nullptr),
      mArena(nullptr),
      mEscaped(false) {}

Reader::~Reader() { delete[] mNodes; }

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
  mMembers.clear();
  mElements.clear();
  std::fill(std::begin(mNames), std::end(mNames), NameSlot{nullptr, 0});
  mNodesTop = 0;
  pushNode(&root);
  mArena = Arena::Create(static_cast<size_t>(mEnd - mBegin));
  if (mArena == nullptr) {
    Token token{tokenError, mBegin, mBegin};
    return addError("Out of memory", token);
  }
  mArena->follow(&mCurrent, mBegin, mEnd);
  bool ok = readValue();
  mArena->follow(nullptr, nullptr, nullptr);
  // Maps made by the parse hold the arena from here on; without them it goes now.
  mArena->release();
  mArena = nullptr;
  return ok;
}

bool Reader::growNodes() {
  int capacity = mNodesCapacity * 2;
  Value** grown = new (std::nothrow) Value*[capacity];
  if (grown == nullptr) return false;
  memcpy(grown, mNodes, sizeof(Value*) * mNodesTop);
  delete[] mNodes;
  mNodes = grown;
  mNodesCapacity = capacity;
  return true;
}

bool Reader::readValue() {
  Token token;
  readToken(token);
  bool successful = true;
  switch (token.mType) {
    case tokenObjectBegin:
    case tokenArrayBegin:
      // mNodesTop counts the root plus one entry per open container.
      if (mNodesTop > kMaxNesting)
        return addError("Nesting too deep: more than 1000 levels of arrays and objects.", token);
      successful = token.mType == tokenObjectBegin ? readObject(token) : readArray(token);
      break;
    case tokenNumber:
      successful = decodeNumber(token);
      break;
    case tokenString:
      successful = decodeString(token);
      break;
    case tokenTrue:
    case tokenFalse: {
      Value::ValueHolder payload = Value::EmptyPayload();
      payload.mBool = token.mType == tokenTrue;
      currentValue().storeScalar(booleanValue, payload);
      break;
    }
    case tokenNull:
      currentValue().storeScalar(nullValue, Value::EmptyPayload());
      break;
    default:
      return addError("Syntax error: value, object or array expected.", token);
  }
  return successful;
}

bool Reader::readToken(Token& token) {
  skipSpaces();
  token.mStart = mCurrent;
  Char c = getNextChar();
  bool ok = true;
  switch (c) {
    case '{':
      token.mType = tokenObjectBegin;
      break;
    case '}':
      token.mType = tokenObjectEnd;
      break;
    case '[':
      token.mType = tokenArrayBegin;
      break;
    case ']':
      token.mType = tokenArrayEnd;
      break;
    case '"':
      token.mType = tokenString;
      ok = readString();
      break;
    case '0': case '1': case '2': case '3': case '4':
    case '5': case '6': case '7': case '8': case '9':
    case '-':
      token.mType = tokenNumber;
      readNumber();
      break;
    case 't':
      token.mType = tokenTrue;
      ok = match("rue", 3);
      break;
    case 'f':
      token.mType = tokenFalse;
      ok = match("alse", 4);
      break;
    case 'n':
      token.mType = tokenNull;
      ok = match("ull", 3);
      break;
    case ',':
      token.mType = tokenArraySeparator;
      break;
    case ':':
      token.mType = tokenMemberSeparator;
      break;
    case 0:
      token.mType = tokenEndOfStream;
      break;
    default:
      ok = false;
      break;
  }
  if (!ok) token.mType = tokenError;
  token.mEnd = mCurrent;
  return true;
}

void Reader::skipSpaces() {
  while (mCurrent != mEnd && IsBlank(*mCurrent)) ++mCurrent;
}

bool Reader::match(Location pattern, int patternLength) {
  if (mEnd - mCurrent < patternLength) return false;
  if (memcmp(mCurrent, pattern, patternLength) != 0) return false;
  mCurrent += patternLength;
  return true;
}

bool Reader::readString() {
  Location p = mCurrent;
  mEscaped = false;
  for (;;) {
    p = FindQuoteOrBackslash(p, mEnd);
    if (p == mEnd) break;
    if (*p++ == '"') {
      mCurrent = p;
      return true;
    }
    mEscaped = true;
    if (p == mEnd) break;
    ++p;  // the escaped byte
  }
  mCurrent = mEnd;
  return false;
}

void Reader::readNumber() {
  while (mCurrent != mEnd) {
    Char c = *mCurrent;
    if (!((c >= '0' && c <= '9') || c == '-' || c == '.')) break;
    ++mCurrent;
  }
}

// Hands the members read so far to their container however the container's reading ends, so
// that a failed parse keeps what was built. They wait in mMembers until their count is known.
struct Reader::MemberCollector {
  Value::ObjectValues* map;
  std::vector<MemberBytes>& members;
  size_t first;
  ~MemberCollector() {
    auto* read = reinterpret_cast<Value::ObjectValues::value_type*>(members.data() + first);
    map->adopt(read, static_cast<uint32_t>(members.size() - first));
    members.resize(first);
  }
  // Moves the member read into the waiting list and leaves `value` a null to forget.
  void keep(const char* name, Value& value) {
    members.emplace_back();
    auto* entry = new (&members.back()) Value::ObjectValues::value_type(
        std::piecewise_construct, std::forward_as_tuple(name, Value::CZString::MapText()),
        std::forward_as_tuple(Value::Fresh()));
    memcpy(static_cast<void*>(&entry->second), static_cast<const void*>(&value), sizeof(Value));
    new (&value) Value(Value::Fresh());
  }
};

// The same for an array's elements, which wait in mElements until their count is known.
struct Reader::ElementCollector {
  Value::ArrayValues* array;
  std::vector<ElementBytes>& elements;
  size_t first;
  ~ElementCollector() {
    const Value* read = reinterpret_cast<const Value*>(elements.data() + first);
    uint32_t count = static_cast<uint32_t>(elements.size() - first);
    // Without room the elements cannot be kept: released here instead.
    if (!array->adopt(read, count)) {
      for (uint32_t i = 0; i < count; ++i) const_cast<Value*>(read + i)->~Value();
    }
    elements.resize(first);
  }
  // Moves the element read into the waiting list and leaves `element` a null to forget.
  void keep(Value& element) {
    elements.emplace_back();
    memcpy(static_cast<void*>(&elements.back()), static_cast<const void*>(&element), sizeof(Value));
    new (&element) Value(Value::Fresh());
  }
};

bool Reader::readObject(Token& tokenStart) {
  bool lastNameEmpty = true;
  Value::ObjectValues* map = Value::ObjectValues::CreateIn(mArena);
  if (map == nullptr) return addErrorAndRecover("Out of memory", tokenStart, tokenObjectEnd);
  currentValue().adoptMap(map);
  MemberCollector members{map, mMembers, mMembers.size()};
  Token tokenName;
  while (readToken(tokenName)) {
    if (tokenName.mType == tokenObjectEnd && lastNameEmpty) return true;
    if (tokenName.mType != tokenString) break;
    size_t length = 0;
    const char* name = decodeName(tokenName, length);
    if (name == nullptr) return recoverFromError(tokenObjectEnd);
    lastNameEmpty = length == 0;

    Token colon;
    readToken(colon);
    if (colon.mType != tokenMemberSeparator) {
      return addErrorAndRecover("Missing ':' after object member name", colon, tokenObjectEnd);
    }
    // Read in place here (the waiting list may move while nested containers are read), then
    // kept whether or not the reading succeeded. A name read twice is kept twice here; the
    // map keeps the later one.
    Value value{Value::Fresh()};
    if (!pushNode(&value)) {
      members.keep(name, value);
      return addErrorAndRecover("Out of memory", colon, tokenObjectEnd);
    }
    bool ok = readValue();
    popNode();
    members.keep(name, value);
    if (!ok) return recoverFromError(tokenObjectEnd);

    Token comma;
    readToken(comma);
    if (comma.mType != tokenObjectEnd && comma.mType != tokenArraySeparator) {
      return addErrorAndRecover("Missing ',' or '}' in object declaration", comma, tokenObjectEnd);
    }
    if (comma.mType == tokenObjectEnd) return true;
  }
  return addErrorAndRecover("Missing '}' or object member name", tokenName, tokenObjectEnd);
}

bool Reader::readArray(Token& tokenStart) {
  Value::ArrayValues* array = Value::ArrayValues::CreateIn(mArena);
  if (array == nullptr) return addErrorAndRecover("Out of memory", tokenStart, tokenArrayEnd);
  currentValue().adoptArray(array);
  ElementCollector elements{array, mElements, mElements.size()};
  skipSpaces();
  if (mCurrent != mEnd && *mCurrent == ']') {
    Token endArray;
    readToken(endArray);
    return true;
  }
  for (;;) {
    // Read in place here (the waiting list may move while nested containers are read), then
    // kept whether or not the reading succeeded.
    Value element{Value::Fresh()};
    if (!pushNode(&element)) {
      elements.keep(element);
      return addErrorAndRecover("Out of memory", tokenStart, tokenArrayEnd);
    }
    bool ok = readValue();
    popNode();
    elements.keep(element);
    if (!ok) return recoverFromError(tokenArrayEnd);

    Token token;
    readToken(token);
    if (token.mType != tokenArraySeparator && token.mType != tokenArrayEnd) {
      return addErrorAndRecover("Missing ',' or ']' in array declaration", token, tokenArrayEnd);
    }
    if (token.mType == tokenArrayEnd) return true;
  }
}

bool Reader::decodeNumber(Token& token) {
  Location current = token.mStart;
  bool isNegative = *current == '-';
  if (isNegative) ++current;
  const Value::UInt threshold = isNegative ? 214748364u : 429496729u;
  Value::UInt value = 0;
  // A point, a '-' after the first byte, or a digit that would reach past the threshold makes
  // the whole token a real.
  for (; current != token.mEnd; ++current) {
    Value::UInt digit = static_cast<unsigned char>(*current) - static_cast<Value::UInt>('0');
    if (digit > 9 || value >= threshold) return decodeDouble(token);
    value = value * 10u + digit;
  }
  Value::ValueHolder payload = Value::EmptyPayload();
  ValueType type = intValue;
  if (isNegative) {
    payload.mInt = -static_cast<Value::Int>(value);
  } else if (value <= 2147483647u) {
    payload.mInt = static_cast<Value::Int>(value);
  } else {
    payload.mUint = value;
    type = uintValue;
  }
  currentValue().storeScalar(type, payload);
  return true;
}

bool Reader::decodeDouble(Token& token) {
  double value = 0;
  if (!ParseShortReal(token.mStart, token.mEnd, value)) {
    if (!decodeLongReal(token, value)) return false;
  }
  Value::ValueHolder payload = Value::EmptyPayload();
  payload.mReal = value;
  currentValue().storeScalar(realValue, payload);
  return true;
}

// Reals beyond the short form: the general conversion of the longest prefix that is a number.
bool Reader::decodeLongReal(Token& token, double& value) {
  auto result = std::from_chars(token.mStart, token.mEnd, value);
  if (result.ec == std::errc::result_out_of_range) {
    // Beyond the range of a double: infinity or zero, as the C library gives them.
    std::string text(token.mStart, token.mEnd);
    char* stop = nullptr;
    value = strtod_l(text.c_str(), &stop, CLocale());
  } else if (result.ec != std::errc()) {
    return addError("'" + Glib::ustring(std::string(token.mStart, token.mEnd)) + "' is not a number.", token);
  }
  return true;
}

// Member names repeat across the records of a document: a name read before shares the text
// of its first reading, found through a small table by length and a few of its bytes.
const char* Reader::decodeName(Token& token, size_t& length) {
  size_t raw = static_cast<size_t>(token.mEnd - token.mStart) - 2;
  if (mEscaped || raw == 0) return decodeString(token, length);
  const char* bytes = token.mStart + 1;
  size_t hash = raw * 31 + static_cast<unsigned char>(bytes[0]) * 7 + static_cast<unsigned char>(bytes[raw - 1]) * 3 +
                static_cast<unsigned char>(bytes[raw / 2]);
  NameSlot& slot = mNames[hash % kNameSlots];
  if (slot.length == raw && slot.text != nullptr && SameBytes(slot.text, bytes, raw)) {
    length = raw;
    return slot.text;
  }
  char* text = decodeString(token, length);
  if (text != nullptr) slot = NameSlot{text, raw};
  return text;
}

bool Reader::decodeString(Token& token) {
  size_t length = 0;
  char* text = decodeString(token, length);
  if (text == nullptr) return false;
  if (mNodesTop > 1) {
    currentValue().borrowString(text);  // kept by the arena with the container holding it
  } else {
    currentValue().adoptString(CopyUpToNul(text, length));  // a root outlives the arena
  }
  return true;
}

char* Reader::decodeString(Token& token, size_t& length) {
  Location current = token.mStart + 1;
  Location end = token.mEnd - 1;
  // Escapes only ever shorten the text.
  char* decoded = static_cast<char*>(mArena->allocate(static_cast<size_t>(end - current) + 1, 1));
  if (decoded == nullptr) {
    addError("Out of memory", token);
    return nullptr;
  }
  char* out = decoded;
  if (!mEscaped) {
    memcpy(out, current, static_cast<size_t>(end - current));
    out += end - current;
    current = end;
  }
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
      case '"':
        *out++ = '"';
        break;
      case '/':
        *out++ = '/';
        break;
      case '\\':
        *out++ = '\\';
        break;
      case 'b':
        *out++ = '\b';
        break;
      case 'f':
        *out++ = '\f';
        break;
      case 'n':
        *out++ = '\n';
        break;
      case 'r':
        *out++ = '\r';
        break;
      case 't':
        *out++ = '\t';
        break;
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
      default:
        addError("Bad escape sequence in string", token, current);
        return nullptr;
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
