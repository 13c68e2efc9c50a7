// libFuzzer target: any bytes through OZM::Reader and through nlohmann::json (a reference
// parser, strict JSON); where both accept the text, both must have read the same value. The
// texts our reader takes differently by design are left out: those naming a NUL (\u0000, which
// ends our texts) and a number at the root with an exponent (our reader reads only the digits
// before it and ignores the rest of the text).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>

#include <SparvoJSON/JsonReader.h>
#include <SparvoJSON/JsonValue.h>

namespace {

bool Same(const OZM::Value& ours, const nlohmann::json& theirs) {
  switch (theirs.type()) {
    case nlohmann::json::value_t::null:
      return ours.type() == OZM::nullValue;
    case nlohmann::json::value_t::boolean:
      return ours.isBool() && ours.asBool() == theirs.get<bool>();
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float:
      // Integers beyond our int and uint ranges are reals here: both sides as doubles.
      return (ours.isInt() || ours.isUInt() || ours.isDouble()) && ours.asDouble() == theirs.get<double>();
    case nlohmann::json::value_t::string:
      return ours.isString() && theirs.get_ref<const std::string&>() == ours.asCString();
    case nlohmann::json::value_t::array: {
      if (!ours.isArray() || ours.size() != theirs.size()) return false;
      for (size_t i = 0; i < theirs.size(); ++i) {
        if (!Same(ours[static_cast<OZM::Value::ArrayIndex>(i)], theirs[i])) return false;
      }
      return true;
    }
    case nlohmann::json::value_t::object: {
      // Of a repeated name both keep the later value.
      if (!ours.isObject() || ours.size() != theirs.size()) return false;
      for (const auto& member : theirs.items()) {
        if (!ours.isMember(member.key().c_str()) || !Same(ours[member.key().c_str()], member.value())) return false;
      }
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  nlohmann::json theirs = nlohmann::json::parse(text, nullptr, false);
  if (theirs.is_discarded()) return 0;
  if (text.find("\\u0000") != std::string::npos) return 0;
  if (theirs.is_number() && text.find_first_of("eE") != std::string::npos) return 0;
  OZM::Reader reader;
  OZM::Value ours;
  if (!reader.parse(text.data(), text.data() + text.size(), ours)) return 0;
  if (!Same(ours, theirs)) abort();
  return 0;
}
