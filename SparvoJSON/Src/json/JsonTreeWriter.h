// Walks a value tree in document order with an explicit stack, so that no depth of nesting
// reaches the C stack. A layout decides the punctuation (internal to the library).
#pragma once
#include <SparvoJSON/JsonValue.h>
#include <string>
#include <vector>
#include "json/JsonFormat.h"

namespace OZM {

struct ValueInternals {
  static const Value::ObjectValues& map(const Value& value) { return *value.mValue.mMap; }
};

template <class Layout>
void WriteTree(const Value& root, Layout& layout) {
  struct Frame {
    Value::ObjectValues::const_iterator it;
    Value::ObjectValues::const_iterator end;
    bool isArray;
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
    const Value::ObjectValues& map = ValueInternals::map(value);
    Frame frame{map.begin(), map.end(), type == arrayValue, true, 0, 0};
    if (frame.isArray) {
      layout.beginArray();
      frame.size = value.size();
      while (frame.it != frame.end && frame.it->first.getIndex() < 0) ++frame.it;  // never counted
    } else {
      layout.beginObject();
    }
    stack.push_back(frame);
  };

  emit(root);
  while (!stack.empty()) {
    Frame& frame = stack.back();
    const Value* child;
    if (frame.isArray) {
      if (frame.next == frame.size) {
        layout.endArray();
        stack.pop_back();
        continue;
      }
      layout.beforeElement(frame.first);
      if (frame.it != frame.end && frame.it->first.getIndex() == static_cast<int>(frame.next)) {
        child = &frame.it->second;
        ++frame.it;
      } else {
        child = &Value::null;  // a hole
      }
      ++frame.next;
    } else {
      if (frame.it == frame.end) {
        layout.endObject();
        stack.pop_back();
        continue;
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
