// Scalar script values: each takes a fresh player value and stores its JSON payload in it.
#include "values/BaseValue.h"

// The destructor is empty; the player value in the slot is released by BasePrimitiveValue's
// destructor, not here.
BaseValue::~BaseValue() {}

// Makes a fresh player value in *slot before any subclass body runs, so every setter below writes
// into a value that already exists.
BasePrimitiveValue::BasePrimitiveValue(ExtensionInterface* ext, void** slot) : BaseValue(ext, slot) {
  mExt->NewValue(mExt, mSlot, 0);
}
// Gives back to the player whatever value the slot holds when the wrapper goes.
BasePrimitiveValue::~BasePrimitiveValue() { mExt->ReleaseValue(mExt, *mSlot); }

NullValue::NullValue(ExtensionInterface* ext, void** slot) : BasePrimitiveValue(ext, slot) {
  mExt->SetSpecial(mExt, *mSlot, kExtSpecialNull);
}
IntValue::IntValue(ExtensionInterface* ext, void** slot, int value) : BasePrimitiveValue(ext, slot) {
  mExt->SetInt(mExt, *mSlot, value);
}
UIntValue::UIntValue(ExtensionInterface* ext, void** slot, unsigned value) : BasePrimitiveValue(ext, slot) {
  // Stored through the same int setter as IntValue, after a cast to int.
  mExt->SetInt(mExt, *mSlot, static_cast<int>(value));
}
DoubleValue::DoubleValue(ExtensionInterface* ext, void** slot, double value) : BasePrimitiveValue(ext, slot) {
  mExt->SetDouble(mExt, *mSlot, value);
}
StringValue::StringValue(ExtensionInterface* ext, void** slot, const char* value) : BasePrimitiveValue(ext, slot) {
  mExt->SetString(mExt, *mSlot, value);
}
BooleanValue::BooleanValue(ExtensionInterface* ext, void** slot, bool value) : BasePrimitiveValue(ext, slot) {
  // The player's setter takes an int, so the flag is passed as 1 or 0.
  mExt->SetBool(mExt, *mSlot, value ? 1 : 0);
}
