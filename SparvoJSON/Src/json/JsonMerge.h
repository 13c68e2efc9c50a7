// Merging a document's own changes into the one another writer saved since (internal to the
// library).
#pragma once
#include <SparvoJSON/JsonValue.h>

namespace OZM {
namespace Merge {

// Whether two values write the same document: numbers compare as they are written, an
// array's missing elements count as nulls.
bool Same(const Value& a, const Value& b);

// Applies to `current` what turned `base` into `mine`. Objects merge member by member: a member
// `mine` added or changed takes its value, one it removed goes, one it left alone keeps
// `current`'s. Arrays merge element by element unless `mine` shortened them. Anything else
// `mine` changed replaces `current`'s value whole. A null `base` stands for a document that was
// not there: everything in `mine` counts as added.
void ApplyChanges(Value& current, const Value* base, const Value& mine);

}  // namespace Merge
}  // namespace OZM
