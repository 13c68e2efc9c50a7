// Script objects and arrays from JSON containers. Members are visited in the container's own
// order (objects: sorted by key); an array is constructed from its elements as arguments, an
// object is constructed plain and then given its members as properties.
#include <algorithm>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "values/BaseValue.h"

// Bump allocation in growing blocks: a document of many small values makes as many wrappers,
// and a heap block each cost more than the conversion itself.
class WrapperArena {
 public:
  WrapperArena() = default;
  ~WrapperArena() {
    for (void* block : mBlocks) ::operator delete(block);
  }
  WrapperArena(const WrapperArena&) = delete;
  WrapperArena& operator=(const WrapperArena&) = delete;

  void* Take(size_t size) {
    size = (size + kAlign - 1) & ~(kAlign - 1);
    if (size > mLeft) Grow(size);
    void* taken = mNext;
    mNext += size;
    mLeft -= size;
    return taken;
  }

  template <typename T, typename... Args>
  T* Make(Args&&... args) {
    return new (Take(sizeof(T))) T(std::forward<Args>(args)...);
  }

 private:
  static const size_t kAlign = alignof(std::max_align_t);

  void Grow(size_t size) {
    const size_t block = std::max(size, mBlockSize);
    mBlockSize = std::min<size_t>(mBlockSize * 2, 1 << 20);
    mBlocks.push_back(::operator new(block));
    mNext = static_cast<char*>(mBlocks.back());
    mLeft = block;
  }

  std::vector<void*> mBlocks;
  char* mNext = nullptr;
  size_t mLeft = 0;
  size_t mBlockSize = 4096;
};

namespace {
// The wrapper of one JSON value, made by `make`: on the heap, or in a conversion's arena.
template <typename Maker>
BaseValue* Wrap(const Maker& make, const OZM::Value& member) {
  switch (member.type()) {
    case OZM::intValue: return make.template Scalar<IntValue>(member.asInt());
    case OZM::uintValue: return make.template Scalar<UIntValue>(member.asUInt());
    case OZM::realValue: return make.template Scalar<DoubleValue>(member.asDouble());
    case OZM::stringValue: return make.template Scalar<StringValue>(member.asCString());
    case OZM::booleanValue: return make.template Scalar<BooleanValue>(member.asBool());
    case OZM::arrayValue: return make.template Composite<ArrayValue>(member);
    case OZM::objectValue: return make.template Composite<ObjectValue>(member);
    default: return make.template Scalar<NullValue>();
  }
}

struct OnHeap {
  template <typename T, typename... Args>
  BaseValue* Scalar(Args... args) const {
    return new T(ext, slot, args...);
  }
  template <typename T>
  BaseValue* Composite(const OZM::Value& member) const {
    return new T(ext, slot, const_cast<OZM::Value&>(member), true);
  }
  ExtensionInterface* ext;
  void** slot;
};

struct InArena {
  template <typename T, typename... Args>
  BaseValue* Scalar(Args... args) const {
    return arena->Make<T>(ext, slot, args...);
  }
  template <typename T>
  BaseValue* Composite(const OZM::Value& member) const {
    return arena->Make<T>(ext, slot, member, arena);
  }
  WrapperArena* arena;
  ExtensionInterface* ext;
  void** slot;
};
}  // namespace

BaseCompositeValue::BaseCompositeValue(ExtensionInterface* ext, void** slot, bool created, const char* className,
                                       unsigned memberCount, WrapperArena* arena)
    : BaseValue(ext, slot),
      mMemberCount(memberCount),
      mCreated(created),
      mArena(arena != nullptr ? arena : new WrapperArena()),
      mOwnsArena(arena == nullptr) {
  if (mCreated) mExt->NewValue(mExt, mSlot, 0);
  mCall.mName = className;
  mCall.mArgs = nullptr;
  mCall.mArgCount = 0;
  mCall.mZero = 0;
  if (memberCount > 0) mChildren = static_cast<BaseValue**>(mArena->Take(memberCount * sizeof(BaseValue*)));
}

BaseCompositeValue::~BaseCompositeValue() {
  // The children live in the arena, as do the argument array and the child list.
  for (unsigned i = 0; i < mChildCount; ++i) mChildren[i]->~BaseValue();
  if (mCreated) mExt->ReleaseValue(mExt, *mSlot);
  mExt->ReleaseObject(mExt, mObject);
  if (mOwnsArena) delete mArena;
}

BaseValue* NewScriptValue(ExtensionInterface* ext, void** slot, const OZM::Value& member) {
  return Wrap(OnHeap{ext, slot}, member);
}

void BaseCompositeValue::AddChild(unsigned index, const OZM::Value& member) {
  mChildren[mChildCount++] = Wrap(InArena{mArena, mExt, &mCall.mArgs[index]}, member);
}

void BaseCompositeValue::Construct() { mExt->ConstructObject(mExt, &mCall, &mObject); }

namespace {
// An argument array of `count` handles, zeroed; never null, even for none.
void** Arguments(WrapperArena& arena, unsigned count) {
  void** args = static_cast<void**>(arena.Take(std::max(count, 1u) * sizeof(void*)));
  std::memset(args, 0, std::max(count, 1u) * sizeof(void*));
  return args;
}
}  // namespace

ArrayValue::ArrayValue(ExtensionInterface* ext, void** slot, OZM::Value& value, bool created)
    : BaseCompositeValue(ext, slot, created, "Array", value.size(), nullptr) {
  Build(value);
}

ArrayValue::ArrayValue(ExtensionInterface* ext, void** slot, const OZM::Value& value, WrapperArena* arena)
    : BaseCompositeValue(ext, slot, true, "Array", value.size(), arena) {
  Build(value);
}

void ArrayValue::Build(const OZM::Value& elements) {
  // Allocated also for no elements; every entry is filled by its child.
  mCall.mArgs = Arguments(*mArena, mMemberCount);
  mCall.mArgCount = static_cast<int32_t>(mMemberCount);
  for (unsigned i = 0; i < mMemberCount; ++i) AddChild(i, elements[i]);
  Construct();
  mExt->SetObject(mExt, *mSlot, mObject);
}

ObjectValue::ObjectValue(ExtensionInterface* ext, void** slot, OZM::Value& value, bool created)
    : BaseCompositeValue(ext, slot, created, nullptr, value.size(), nullptr) {
  Build(value);
}

ObjectValue::ObjectValue(ExtensionInterface* ext, void** slot, const OZM::Value& value, WrapperArena* arena)
    : BaseCompositeValue(ext, slot, true, nullptr, value.size(), arena) {
  Build(value);
}

void ObjectValue::Build(const OZM::Value& value) {
  if (mMemberCount > 0) mCall.mArgs = Arguments(*mArena, mMemberCount);
  unsigned made = 0;
  for (const auto& member : value.asMap()) {
    if (made == mMemberCount) break;
    AddChild(made++, member.second);
  }
  Construct();
  // The same members again, in the same order, for their names.
  unsigned named = 0;
  for (const auto& member : value.asMap()) {
    if (named == made) break;
    mExt->SetProperty(mExt, mObject, member.first.c_str(), mCall.mArgs[named++]);
  }
  mExt->SetObject(mExt, *mSlot, mObject);
}
