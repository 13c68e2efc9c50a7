// The count of what a conversion makes, by the kinds of the values it makes. The costs were
// measured on the script host (a million values of each kind loaded through PX.JSON.load,
// less their parse): about 140 bytes a number, 370 to 385 an empty object or array, some 120
// more an object member, a string's text and 48 bytes more; rounded so that a document of
// records counts a little above what it takes.
#include "values/ScriptValueCost.h"

#include <cstring>

namespace {
// Any value: its wrapper, the player's value, its handle in its container's argument list and
// the container's own copy of it.
const size_t kValueBytes = 144;
// An array or object besides: the player's object and the wrapper's lists.
const size_t kContainerBytes = 240;
// An object member besides: the player's property, and then its name's bytes.
const size_t kPropertyBytes = 96;
// A string besides: the player's copy of the text, and then its bytes.
const size_t kTextBytes = 32;

class Count {
 public:
  explicit Count(size_t bound) : mLeft(bound) {}

  // What the value holds (the value itself was counted with its container's members).
  bool Contents(const OZM::Value& value) {
    switch (value.type()) {
      case OZM::stringValue: {
        const char* text = value.asCString();
        return Take(kTextBytes) && Take(text != nullptr ? std::strlen(text) : 0);
      }
      case OZM::arrayValue: {
        // Every index up to the size is made, holes as null values.
        const unsigned size = value.size();
        if (!Take(kContainerBytes) || !TakeEach(size, kValueBytes)) return false;
        for (unsigned i = 0; i < size; ++i) {
          if (!Contents(value[i])) return false;
        }
        return true;
      }
      case OZM::objectValue: {
        if (!Take(kContainerBytes) || !TakeEach(value.size(), kValueBytes + kPropertyBytes)) return false;
        for (const auto& member : value.asMap()) {
          const char* name = member.first.c_str();
          if (!Take(name != nullptr ? std::strlen(name) : 0) || !Contents(member.second)) return false;
        }
        return true;
      }
      default: return true;
    }
  }

  bool Take(size_t bytes) {
    if (bytes > mLeft) return false;
    mLeft -= bytes;
    return true;
  }

 private:
  bool TakeEach(size_t count, size_t bytes) { return count <= mLeft / bytes && Take(count * bytes); }

  size_t mLeft;
};
}  // namespace

bool ScriptValuesFit(const OZM::Value& value, size_t bound) {
  Count count(bound);
  return count.Take(kValueBytes) && count.Contents(value);
}
