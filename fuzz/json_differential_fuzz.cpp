// libFuzzer target: any bytes through OZM::Reader and through nlohmann::json (a reference
// parser, strict JSON without comments). Where both accept the text, both must have read the
// same value. Where only one accepts it, the text must fall under one of our reader's
// departures from standard JSON, judged where the reference stopped; anything else is a fault:
// - no exponents: a number with one is refused, or at the root read up to it;
// - the looser number syntax: a run of digits, '-' and '.' after a '-' or a digit is one number
//   (007, 1., -, 1-2, 1.5.6), so the reference stops in or right after such a run;
// - raw control bytes in strings, and strings not checked as UTF-8 (escaped surrogates that
//   make no pair included);
// - only the first value is read: what follows it, a NUL byte included, is never looked at;
// - a '}' after a comma in an object whose last member is named "" closes it;
// - nesting deeper than Reader::kMaxNesting is refused; so is a byte-order mark, which the
//   reference skips and the standard leaves open;
// - 32-bit integers: larger ones are reals, compared as doubles; a \u0000 ends our texts, so
//   texts naming it are not compared by value;
// - a number past the largest double, which the reference refuses, is read as an infinity of its
//   sign: where the reference stopped at one, our reading must hold that infinity and else be
//   our reading of the text with a finite number in its place, which is checked in turn (so the
//   rest of the document is compared as any other).
// Comments need no exception: both refuse them.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include <SparvoJSON/JsonReader.h>
#include <SparvoJSON/JsonValue.h>

namespace {

using Json = nlohmann::json;

bool Same(const OZM::Value& ours, const Json& theirs) {
  switch (theirs.type()) {
    case Json::value_t::null: return ours.type() == OZM::nullValue;
    case Json::value_t::boolean: return ours.isBool() && ours.asBool() == theirs.get<bool>();
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
      // Integers beyond our int and uint ranges are reals here: both sides as doubles.
      return (ours.isInt() || ours.isUInt() || ours.isDouble()) && ours.asDouble() == theirs.get<double>();
    case Json::value_t::string: return ours.isString() && theirs.get_ref<const std::string&>() == ours.asCString();
    case Json::value_t::array: {
      if (!ours.isArray() || ours.size() != theirs.size()) return false;
      for (size_t i = 0; i < theirs.size(); ++i) {
        if (!Same(ours[static_cast<OZM::Value::ArrayIndex>(i)], theirs[i])) return false;
      }
      return true;
    }
    case Json::value_t::object: {
      // Of a repeated name both keep the later value.
      if (!ours.isObject() || ours.size() != theirs.size()) return false;
      for (const auto& member : theirs.items()) {
        if (!ours.isMember(member.key().c_str()) || !Same(ours[member.key().c_str()], member.value())) return false;
      }
      return true;
    }
    default: return false;
  }
}

// The reference's reading of a text through its events: the tree read (up to the error), and
// what the departures are judged by.
class Reference : public nlohmann::json_sax<Json> {
 public:
  Json root;
  bool rootRead = false;  // a whole first value was read
  bool exponent = false;  // a number with an exponent was read
  size_t deepest = 0;
  bool failed = false;
  size_t errorAt = 0;  // bytes read when the reference stopped
  std::string errorMessage;
  int errorId = 0;                     // of the reference's exception: 406 is a number past a double's range
  std::vector<std::string> lastNames;  // of each open object, its last member's name

  bool null() override { return scalar(mDom.null()); }
  bool boolean(bool value) override { return scalar(mDom.boolean(value)); }
  bool number_integer(number_integer_t value) override { return scalar(mDom.number_integer(value)); }
  bool number_unsigned(number_unsigned_t value) override { return scalar(mDom.number_unsigned(value)); }
  bool number_float(number_float_t value, const string_t& text) override {
    exponent = exponent || text.find_first_of("eE") != std::string::npos;
    return scalar(mDom.number_float(value, text));
  }
  bool string(string_t& value) override { return scalar(mDom.string(value)); }
  bool binary(binary_t& value) override { return scalar(mDom.binary(value)); }
  bool start_object(std::size_t count) override {
    lastNames.emplace_back();
    return open(mDom.start_object(count));
  }
  bool key(string_t& name) override {
    lastNames.back() = name;
    return mDom.key(name);
  }
  bool end_object() override {
    lastNames.pop_back();
    return close(mDom.end_object());
  }
  bool start_array(std::size_t count) override { return open(mDom.start_array(count)); }
  bool end_array() override { return close(mDom.end_array()); }
  bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& error) override {
    failed = true;
    errorAt = position;
    errorMessage = error.what();
    errorId = error.id;
    return mDom.parse_error(position, token, error);
  }

 private:
  bool scalar(bool ok) {
    rootRead = rootRead || mDepth == 0;
    return ok;
  }
  bool open(bool ok) {
    deepest = std::max(deepest, ++mDepth);
    return ok;
  }
  bool close(bool ok) {
    rootRead = rootRead || --mDepth == 0;
    return ok;
  }
  nlohmann::detail::json_sax_dom_parser<Json> mDom{root, false};
  size_t mDepth = 0;
};

bool IsNumberByte(char c) { return (c >= '0' && c <= '9') || c == '-' || c == '.'; }

// Strict JSON's number without an exponent: -?(0|[1-9][0-9]*)(\.[0-9]+)?
bool IsStrictNumber(const std::string& run) {
  size_t i = run[0] == '-' ? 1 : 0;
  if (i == run.size() || run[i] < '0' || run[i] > '9') return false;
  if (run[i++] != '0') {
    while (i < run.size() && run[i] >= '0' && run[i] <= '9') ++i;
  }
  if (i == run.size()) return true;
  if (run[i++] != '.' || i == run.size()) return false;
  while (i < run.size() && run[i] >= '0' && run[i] <= '9') ++i;
  return i == run.size();
}

// Whether the reference stopped in, or one byte past, a run of number bytes that our reader
// reads as one number and that strict JSON does not.
bool StoppedInLooseNumber(const std::string& text, size_t stop) {
  for (size_t back = 1; back <= 2 && back <= stop; ++back) {
    size_t at = std::min(stop, text.size()) - back;
    if (at >= text.size() || !IsNumberByte(text[at])) continue;
    size_t begin = at;
    while (begin > 0 && IsNumberByte(text[begin - 1])) --begin;
    size_t end = at;
    while (end < text.size() && IsNumberByte(text[end])) ++end;
    std::string run = text.substr(begin, end - begin);
    if (run[0] != '.' && !IsStrictNumber(run)) return true;
  }
  return false;
}

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// Whether our reader's acceptance of a text the reference refused is one of its departures.
bool OursMayAccept(const std::string& text, const Reference& reference) {
  if (StoppedInLooseNumber(text, reference.errorAt)) return true;
  const std::string& message = reference.errorMessage;
  if (Contains(message, "invalid string: control character") || Contains(message, "invalid string: ill-formed UTF-8") ||
      Contains(message, "surrogate")) {
    return true;
  }
  // {"":1,} and the like: the reference stopped at the '}' (its token text may hold more).
  size_t stop = std::min(reference.errorAt, text.size());
  return stop > 0 && text[stop - 1] == '}' && !reference.lastNames.empty() && reference.lastNames.back().empty();
}

constexpr int kNumberOverflow = 406;

// The overflowing number where the reference stopped: its offset and text, or false when it is
// not found there (the reference's message quotes the token it read, which ends at the stop) or
// holds more than our number bytes (an exponent, where our reader stops).
bool OverflowingNumber(const std::string& text, const Reference& reference, size_t& at, std::string& number) {
  const char kQuote[] = "number overflow parsing '";
  const size_t open = reference.errorMessage.find(kQuote);
  const size_t close = reference.errorMessage.rfind('\'');
  if (open == std::string::npos || close < open + sizeof(kQuote) - 1) return false;
  number = reference.errorMessage.substr(open + sizeof(kQuote) - 1, close - (open + sizeof(kQuote) - 1));
  if (number.empty() || reference.errorAt < number.size() || !std::all_of(number.begin(), number.end(), IsNumberByte)) {
    return false;
  }
  at = reference.errorAt - number.size();
  return text.compare(at, number.size(), number) == 0;
}

// Whether `ours` is `finite` but where `finite` holds the stand-in, which `ours` must hold as the
// infinity of its sign (its other values as read, stand-ins written in the text included).
bool SameButInfinite(const OZM::Value& ours, const OZM::Value& finite, double standIn) {
  if (finite.isDouble() && finite.asDouble() == standIn && ours.isDouble() && std::isinf(ours.asDouble())) {
    return std::signbit(ours.asDouble()) == std::signbit(standIn);
  }
  if (ours.type() != finite.type()) return false;
  switch (ours.type()) {
    case OZM::nullValue: return true;
    case OZM::booleanValue: return ours.asBool() == finite.asBool();
    case OZM::intValue: return ours.asInt() == finite.asInt();
    case OZM::uintValue: return ours.asUInt() == finite.asUInt();
    case OZM::realValue: return ours.asDouble() == finite.asDouble();
    case OZM::stringValue: return std::strcmp(ours.asCString(), finite.asCString()) == 0;
    case OZM::arrayValue:
      if (ours.size() != finite.size()) return false;
      for (OZM::Value::ArrayIndex i = 0; i < ours.size(); ++i) {
        if (!SameButInfinite(ours[i], finite[i], standIn)) return false;
      }
      return true;
    case OZM::objectValue:
      if (ours.size() != finite.size()) return false;
      for (const auto& member : ours.asMap()) {
        const char* name = member.first.c_str();
        if (!finite.isMember(name) || !SameButInfinite(member.second, finite[name], standIn)) return false;
      }
      return true;
  }
  return false;
}

void Check(const std::string& text);

// The reference stopped at a number past the largest double. Without an exponent our reader
// takes it as the infinity of its sign: the text then reads as it does with a finite number in
// that place (whether it is read at all included), and that text is checked as any other.
// False when the number has an exponent, or is not where the reference stopped: no exemption.
bool CheckOverflow(const std::string& text, const Reference& reference, bool oursOk, const OZM::Value& ours) {
  size_t at = 0;
  std::string number;
  if (!OverflowingNumber(text, reference, at, number)) return false;
  const double standIn = number[0] == '-' ? -1.25 : 1.25;
  const std::string finite =
      text.substr(0, at) + (number[0] == '-' ? "-1.25" : "1.25") + text.substr(at + number.size());
  OZM::Reader reader;
  OZM::Value oursFinite;
  const bool finiteOk = reader.parse(finite.data(), finite.data() + finite.size(), oursFinite);
  if (oursOk != finiteOk || (oursOk && !SameButInfinite(ours, oursFinite, standIn))) abort();
  Check(finite);
  return true;
}

void Check(const std::string& text) {
  Reference reference;
  bool theirsOk = Json::sax_parse(text, &reference, Json::input_format_t::json, true, false) && !reference.failed;
  OZM::Reader reader;
  OZM::Value ours;
  bool oursOk = reader.parse(text.data(), text.data() + text.size(), ours);

  if (!theirsOk && reference.errorId == kNumberOverflow && CheckOverflow(text, reference, oursOk, ours)) { return; }
  size_t first = text.find_first_not_of(" \t\r\n");
  bool numberRoot = first != std::string::npos && (text[first] == '-' || (text[first] >= '0' && text[first] <= '9'));
  bool comparable = !Contains(text, "\\u0000");
  if (theirsOk && !oursOk) {
    bool byteOrderMark = text.compare(0, 3, "\xEF\xBB\xBF") == 0;
    if (!reference.exponent && reference.deepest <= static_cast<size_t>(OZM::Reader::kMaxNesting) && !byteOrderMark)
      abort();
  } else if (!theirsOk && oursOk) {
    // A number at the root is read with the looser syntax, and what follows it never.
    if (numberRoot) return;
    if (reference.rootRead) {
      // The reference read a whole first value and then refused what follows it.
      if (comparable && !Same(ours, reference.root)) abort();
    } else if (!OursMayAccept(text, reference)) {
      abort();
    }
  } else if (theirsOk && oursOk) {
    if (reference.exponent) {
      // We read a number at the root up to its exponent; anywhere else it is refused.
      if (!numberRoot) abort();
    } else if (comparable && !Same(ours, reference.root)) {
      abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Check(std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
