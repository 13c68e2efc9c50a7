// Walks a value tree in document order with an explicit stack, so that no depth of nesting
// reaches the C stack. A layout decides the punctuation (internal to the library).
#pragma once
#include <SparvoJSON/JsonValue.h>
#include <string>
#include <vector>
#include "json/JsonArray.h"
#include "json/JsonFormat.h"

namespace OZM {

struct ValueInternals {
  typedef Value::ArrayValues Array;
  static const Value::ObjectValues& map(const Value& value) { return *value.mValue.mMap; }
  static const Array& array(const Value& value) { return *value.mValue.mArray; }
};

// Members ahead of the one written whose names are fetched into the cache.
const int kFetchAhead = 8;

template <class Layout>
void WriteTree(const Value& root, Layout& layout) {
  struct Frame {
    Value::ObjectValues::const_iterator it;  // objects
    Value::ObjectValues::const_iterator end;
    Value::ObjectValues::const_iterator ahead;  // the member whose name is fetched early
    const ValueInternals::Array* array;         // arrays
    bool first;
    Value::ArrayIndex next;  // arrays: the index to write next
    Value::ArrayIndex size;
  };
  std::vector<Frame> stack;
  auto emit = [&](const Value& value) {
    ValueType type = value.type();
    if (type != arrayValue && type != objectValue) {
      layout.scalar(value);
      return;
    }
    Frame frame{{}, {}, {}, nullptr, true, 0, 0};
    if (type == arrayValue) {
      layout.beginArray();
      frame.array = &ValueInternals::array(value);
      frame.size = frame.array->size();
    } else {
      const Value::ObjectValues& map = ValueInternals::map(value);
      frame.it = map.begin();
      frame.end = map.end();
      frame.ahead = frame.it;
      for (int i = 0; i < kFetchAhead && frame.ahead != frame.end; ++i) ++frame.ahead;
      layout.beginObject();
    }
    stack.push_back(frame);
  };

  emit(root);
  while (!stack.empty()) {
    Frame& frame = stack.back();
    const Value* child;
    if (frame.array != nullptr) {
      if (frame.next == frame.size) {
        layout.endArray();
        stack.pop_back();
        continue;
      }
      layout.beforeElement(frame.first);
      child = frame.array->find(frame.next++);
      if (child == nullptr) child = &Value::null;  // a hole
    } else {
      if (frame.it == frame.end) {
        layout.endObject();
        stack.pop_back();
        continue;
      }
      // Members come in name order, their names lie in the order they were read: in a large
      // object each name would be a cache miss without the early fetch.
      if (frame.ahead != frame.end) {
        __builtin_prefetch(frame.ahead->first.c_str());
        ++frame.ahead;
      }
      layout.beforeMember(frame.first, frame.it->first.c_str());
      child = &frame.it->second;
      ++frame.it;
    }
    frame.first = false;
    emit(*child);  // may grow the stack: `frame` is not used after this
  }
}

}  // namespace OZM
