// Walks a value tree in document order with an explicit stack, so that no depth of nesting
// reaches the C stack. A layout decides the punctuation (internal to the library).
#pragma once
#include <SparvoJSON/JsonValue.h>
#include <algorithm>
#include <memory>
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
    const ValueInternals::Array* array;         // arrays, else null
    Value::ArrayIndex next;                     // arrays: the index to write next
    Value::ArrayIndex size;
    bool first;
  };
  // Documents seldom nest deeper than the frames kept here; deeper ones move to the heap.
  const size_t kInlineFrames = 24;
  Frame inlineFrames[kInlineFrames];
  std::unique_ptr<Frame[]> heapFrames;
  Frame* frames = inlineFrames;
  size_t capacity = kInlineFrames;
  size_t depth = 0;

  // Enters a container: its frame is filled in place (a frame built aside and copied in
  // costs a stall per word on the copy's wide loads).
  auto enter = [&](const Value& value, ValueType type) {
    if (depth == capacity) {
      std::unique_ptr<Frame[]> grown(new Frame[capacity * 2]);
      std::copy(frames, frames + depth, grown.get());
      heapFrames = std::move(grown);
      frames = heapFrames.get();
      capacity *= 2;
    }
    Frame& frame = frames[depth++];
    frame.first = true;
    if (type == arrayValue) {
      layout.beginArray();
      frame.array = &ValueInternals::array(value);
      frame.next = 0;
      frame.size = frame.array->size();
    } else {
      layout.beginObject();
      const Value::ObjectValues& map = ValueInternals::map(value);
      frame.array = nullptr;
      frame.it = map.begin();
      frame.end = map.end();
      frame.ahead = frame.it;
      for (int i = 0; i < kFetchAhead && frame.ahead != frame.end; ++i) ++frame.ahead;
    }
  };

  ValueType rootType = root.type();
  if (rootType != arrayValue && rootType != objectValue) {
    layout.scalar(root);
    return;
  }
  enter(root, rootType);
  while (depth != 0) {
    Frame& frame = frames[depth - 1];
    const Value* child;
    if (frame.array != nullptr) {
      if (frame.next == frame.size) {
        layout.endArray();
        --depth;
        continue;
      }
      layout.beforeElement(frame.first);
      child = frame.array->find(frame.next++);
      if (child == nullptr) child = &Value::null;  // a hole
    } else {
      if (frame.it == frame.end) {
        layout.endObject();
        --depth;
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
    ValueType type = child->type();
    if (type == arrayValue || type == objectValue) {
      enter(*child, type);  // may move the frames: `frame` is not used after this
    } else {
      layout.scalar(*child);
    }
  }
}

}  // namespace OZM
