// What the script values made from a JSON value take: counted before a document of a file is
// converted, so that one whose values would pass the bound is refused before any is made.
#pragma once
#include <cstddef>

#include <SparvoJSON/JsonValue.h>

// The most the script values made from one document may take: as much as the largest file a
// document is read from.
const size_t kMaxScriptValueBytes = size_t(512) << 20;

// True when the values that the wrappers (BaseValue.h) make from `value`, and what the player
// keeps of them, take at most `bound` bytes. The count stops once it passes.
bool ScriptValuesFit(const OZM::Value& value, size_t bound = kMaxScriptValueBytes);
