// Script objects and arrays from JSON containers. Members are visited in the container's own
// order (objects: sorted by key); an array is constructed from its elements as arguments, an
// object is constructed plain and then given its members as properties.
#include "values/BaseValue.h"

BaseCompositeValue::BaseCompositeValue(ExtensionInterface* ext, void** slot, bool created,
                                       const char* className, unsigned memberCount)
    : BaseValue(ext, slot), mMemberCount(memberCount), mCreated(created) {
  if (mCreated) mExt->NewValue(mExt, mSlot, 0);
  mCall.mName = className;
  mCall.mArgs = nullptr;
  mCall.mArgCount = 0;
  mCall.mZero = 0;
  mChildren.reserve(memberCount);
}

BaseCompositeValue::~BaseCompositeValue() {
  for (BaseValue* child : mChildren) delete child;
  delete[] mCall.mArgs;
  if (mCreated) mExt->ReleaseValue(mExt, *mSlot);
  mExt->ReleaseObject(mExt, mObject);
}

void BaseCompositeValue::AddChild(unsigned index, const OZM::Value& member) {
  void** slot = &mCall.mArgs[index];
  BaseValue* child = nullptr;
  switch (member.type()) {
    case OZM::intValue:
      child = new IntValue(mExt, slot, member.asInt());
      break;
    case OZM::uintValue:
      child = new UIntValue(mExt, slot, member.asUInt());
      break;
    case OZM::realValue:
      child = new DoubleValue(mExt, slot, member.asDouble());
      break;
    case OZM::stringValue:
      child = new StringValue(mExt, slot, member.asCString());
      break;
    case OZM::booleanValue:
      child = new BooleanValue(mExt, slot, member.asBool());
      break;
    case OZM::arrayValue:
      child = new ArrayValue(mExt, slot, const_cast<OZM::Value&>(member), true);
      break;
    case OZM::objectValue:
      child = new ObjectValue(mExt, slot, const_cast<OZM::Value&>(member), true);
      break;
    default:
      child = new NullValue(mExt, slot);
      break;
  }
  mChildren.push_back(child);
}

void BaseCompositeValue::Construct() { mExt->ConstructObject(mExt, &mCall, &mObject); }

ArrayValue::ArrayValue(ExtensionInterface* ext, void** slot, OZM::Value& value, bool created)
    : BaseCompositeValue(ext, slot, created, "Array", value.size()) {
  // Allocated also for no elements; every entry is filled by its child.
  mCall.mArgs = new void*[mMemberCount]();
  mCall.mArgCount = static_cast<int32_t>(mMemberCount);
  const OZM::Value& elements = value;
  for (unsigned i = 0; i < mMemberCount; ++i) AddChild(i, elements[i]);
  Construct();
  mExt->SetObject(mExt, *mSlot, mObject);
}

ObjectValue::ObjectValue(ExtensionInterface* ext, void** slot, OZM::Value& value, bool created)
    : BaseCompositeValue(ext, slot, created, nullptr, value.size()) {
  if (mMemberCount > 0) mCall.mArgs = new void*[mMemberCount]();
  std::vector<const char*> names;
  names.reserve(mMemberCount);
  unsigned i = 0;
  for (const auto& member : value.asMap()) {
    if (i == mMemberCount) break;
    names.push_back(member.first.c_str());
    AddChild(i++, member.second);
  }
  Construct();
  for (unsigned k = 0; k < i; ++k) mExt->SetProperty(mExt, mObject, names[k], mCall.mArgs[k]);
  mExt->SetObject(mExt, *mSlot, mObject);
}
