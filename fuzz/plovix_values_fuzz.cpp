// Script object graphs made from the input (all value types, shared objects, cycles through
// objects and arrays, chains past the reader's nesting) converted to JSON, back to script
// values and to JSON again: both script values must read the same, and once every cycle is
// broken the host's live values, texts and objects must all be gone.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <SparvoJSON/JsonWriter.h>
#include "Plovix/Tessel/DebugMPI.h"
#include "ScriptHost.h"
#include "values/BaseValue.h"
#include "values/FillJson.h"

namespace {
void Check(bool ok) {
  if (!ok) __builtin_trap();
}

const char* const kNames[] = {"__proto__", "__constructor__", "a", "b", "0"};

struct Graph {
  explicit Graph(FuzzedDataProvider& in) : in(in) { objects.push_back(host.NewObject()); }

  void* AnyObject() { return objects[in.ConsumeIntegralInRange<size_t>(0, objects.size() - 1)]; }

  // A fresh value of a kind the input picks; objects are existing ones (shared or cyclic).
  void* MakeValue() {
    switch (in.ConsumeIntegralInRange(0, 7)) {
      case 0: return host.Int(in.ConsumeIntegral<int>());
      case 1: return host.Double(in.ConsumeFloatingPoint<double>());
      case 2: return host.String(in.ConsumeRandomLengthString(12));
      case 3: return host.Bool(in.ConsumeBool());
      case 4: return host.Null();
      case 5: return host.Undefined();
      default: return host.ObjectValue(AnyObject());
    }
  }

  void Step() {
    switch (in.ConsumeIntegralInRange(0, 4)) {
      case 0: objects.push_back(host.NewObject()); break;
      case 1: {
        std::vector<void*> elements(in.ConsumeIntegralInRange(0, 4));
        for (void*& e : elements) e = MakeValue();
        objects.push_back(host.NewArray(elements));
        for (void* e : elements) host.Release(e);
        break;
      }
      case 2: {
        void* object = AnyObject();
        if (host.IsArray(object)) break;
        std::string name = in.ConsumeBool() ? kNames[in.ConsumeIntegralInRange(0, 4)] : in.ConsumeRandomLengthString(6);
        void* value = MakeValue();
        host.SetProperty(object, name, value);
        host.Release(value);
        break;
      }
      case 3: {  // a chain hung from an object, at most once past the reader's nesting
        int length = in.ConsumeIntegralInRange(0, 40);
        if (!chained && in.ConsumeIntegralInRange(0, 15) == 0) length = 990 + in.ConsumeIntegralInRange(0, 20);
        chained = chained || length > 40;
        void* at = AnyObject();
        if (host.IsArray(at)) break;
        for (int i = 0; i < length; ++i) {
          void* next = host.NewObject();
          objects.push_back(next);
          void* v = host.ObjectValue(next);
          host.SetProperty(at, "d", v);
          host.Release(v);
          at = next;
        }
        break;
      }
      default: break;
    }
  }

  FuzzedDataProvider& in;
  pxscript::ScriptHost host;
  std::vector<void*> objects;
  bool chained = false;
};

// The script value a JSON container becomes, in a slot of the host's.
void* ToScript(pxscript::ScriptHost& host, OZM::Value& json) {
  void* slot = host.Undefined();
  ExtensionInterface* ext = host.Interface();
  if (json.isArray()) {
    delete new ArrayValue(ext, &slot, json, false);
  } else {
    delete new ObjectValue(ext, &slot, json, false);
  }
  return slot;
}

OZM::Value ToJson(pxscript::ScriptHost& host, void* object) {
  return host.IsArray(object) ? FillJsonArray(host.Interface(), object) : FillJsonObject(host.Interface(), object);
}
}  // namespace

// The plug-in's warnings for dropped members would pile up in the debug capture: errors only.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("PX_DEBUG_QUIET", "1", 1);
  Plovix::Tessel::CDebugMPI(0x200).SetMasterDebugLevel(Plovix::Tessel::kDbgLvlCritical);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  Graph g(in);
  for (int steps = 0; steps < 64 && in.remaining_bytes() > 0; ++steps) g.Step();
  pxscript::ScriptHost& host = g.host;
  const size_t values = host.LiveValues();

  void* root = g.AnyObject();
  OZM::Value first = ToJson(host, root);
  // The text PX.JSON.save writes straight from the walk is the text of the value tree.
  const std::string text =
      host.IsArray(root) ? JsonTextOfArray(host.Interface(), root) : JsonTextOfObject(host.Interface(), root);
  Check(text == OZM::FastWriter().write(first).raw());
  Check(host.LiveTexts() == 0);
  void* once = ToScript(host, first);
  OZM::Value second = ToJson(host, host.ObjectOf(once));
  void* twice = ToScript(host, second);
  Check(host.Describe(once) == host.Describe(twice));
  host.Release(once);
  host.Release(twice);
  Check(host.LiveValues() == values);
  Check(host.LiveTexts() == 0);

  for (void* o : g.objects) host.Empty(o);
  for (void* o : g.objects) host.ReleaseObject(o);
  Check(host.LiveObjects() == 0);
  Check(host.LiveValues() == 0);
  return 0;
}
