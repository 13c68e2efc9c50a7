// Script values made from JSON values: each wrapper creates a player value in its slot, holds
// what it made while a composite is assembled, and releases it when destroyed. The outermost
// wrapper is made with created = false over a slot the caller owns (a call's result) and
// deleted at once; the slot keeps its own reference to the built object.
#pragma once

#include <SparvoJSON/JsonValue.h>
#include "PluginInterface.h"

class BaseValue {
 public:
  BaseValue(ExtensionInterface* ext, void** slot) : mExt(ext), mSlot(slot) {}
  virtual ~BaseValue() = 0;
  BaseValue(const BaseValue&) = delete;
  BaseValue& operator=(const BaseValue&) = delete;

 protected:
  ExtensionInterface* mExt;
  void** mSlot;
};

// A scalar: a fresh value in the slot, released with the wrapper.
class BasePrimitiveValue : public BaseValue {
 public:
  BasePrimitiveValue(ExtensionInterface* ext, void** slot);
  ~BasePrimitiveValue() override = 0;
};

class NullValue : public BasePrimitiveValue {
 public:
  NullValue(ExtensionInterface* ext, void** slot);
};
class IntValue : public BasePrimitiveValue {
 public:
  IntValue(ExtensionInterface* ext, void** slot, int value);
};
// The same 32 bits as an int: values above 2147483647 reach the script as negative integers.
class UIntValue : public BasePrimitiveValue {
 public:
  UIntValue(ExtensionInterface* ext, void** slot, unsigned value);
};
class DoubleValue : public BasePrimitiveValue {
 public:
  DoubleValue(ExtensionInterface* ext, void** slot, double value);
};
class StringValue : public BasePrimitiveValue {
 public:
  StringValue(ExtensionInterface* ext, void** slot, const char* value);
};
class BooleanValue : public BasePrimitiveValue {
 public:
  BooleanValue(ExtensionInterface* ext, void** slot, bool value);
};

// The child wrappers, child lists and argument arrays of one conversion, freed together.
class WrapperArena;

// A script object or array built from a JSON container; its members' values are built first
// into the argument array, one child wrapper each.
class BaseCompositeValue : public BaseValue {
 public:
  ~BaseCompositeValue() override = 0;

 protected:
  // A null arena: this is the outermost wrapper, which makes the conversion's arena.
  BaseCompositeValue(ExtensionInterface* ext, void** slot, bool created, const char* className, unsigned memberCount,
                     WrapperArena* arena);
  // Builds the child wrapper of one member into argument entry `index`.
  void AddChild(unsigned index, const OZM::Value& member);
  void Construct();

  void* mObject = nullptr;
  CallRecord mCall;
  unsigned mMemberCount;
  BaseValue** mChildren = nullptr;  // in the arena, mChildCount of them made
  unsigned mChildCount = 0;
  bool mCreated;
  WrapperArena* mArena;
  bool mOwnsArena;
};

// The wrapper of one JSON value (null, number, text, bool, array or object) in a fresh value
// of `slot`; containers are made with created = true.
BaseValue* NewScriptValue(ExtensionInterface* ext, void** slot, const OZM::Value& value);

class ArrayValue : public BaseCompositeValue {
 public:
  ArrayValue(ExtensionInterface* ext, void** slot, OZM::Value& value, bool created);
  // A member of a container being converted (created = true).
  ArrayValue(ExtensionInterface* ext, void** slot, const OZM::Value& value, WrapperArena* arena);

 private:
  void Build(const OZM::Value& value);
};

class ObjectValue : public BaseCompositeValue {
 public:
  ObjectValue(ExtensionInterface* ext, void** slot, OZM::Value& value, bool created);
  ObjectValue(ExtensionInterface* ext, void** slot, const OZM::Value& value, WrapperArena* arena);

 private:
  void Build(const OZM::Value& value);
};
