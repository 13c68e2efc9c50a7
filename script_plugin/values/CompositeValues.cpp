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

BaseValue* NewScriptValue(ExtensionInterface* ext, void** slot, const OZM::Value& member) {
  switch (member.type()) {
    case OZM::intValue:
      return new IntValue(ext, slot, member.asInt());
    case OZM::uintValue:
      return new UIntValue(ext, slot, member.asUInt());
    case OZM::realValue:
      return new DoubleValue(ext, slot, member.asDouble());
    case OZM::stringValue:
      return new StringValue(ext, slot, member.asCString());
    case OZM::booleanValue:
      return new BooleanValue(ext, slot, member.asBool());
    case OZM::arrayValue:
      return new ArrayValue(ext, slot, const_cast<OZM::Value&>(member), true);
    case OZM::objectValue:
      return new ObjectValue(ext, slot, const_cast<OZM::Value&>(member), true);
    default:
      return new NullValue(ext, slot);
  }
}

void BaseCompositeValue::AddChild(unsigned index, const OZM::Value& member) {
  mChildren.push_back(NewScriptValue(mExt, &mCall.mArgs[index], member));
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
