// A script host of our own that stands in for the media player's side of its extension
// plug-ins: a small model of script values and counted objects behind the player's table of
// value operations, and a driver that calls a plug-in's script classes by name the way the
// player does. Live values, texts and objects are counted; a release of something the host
// did not hand out, or a second release, aborts with a message.
#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "PluginInterface.h"

namespace pxscript {

enum class Kind { Unset, Undefined, Null, BadArgument, Int, Double, String, Bool, Object };

// GetType codes of the kinds that are none of the player's five types.
enum { kTypeUnset = 32, kTypeUndefined = 33, kTypeNull = 34, kTypeBadArgument = 35 };

class ScriptHost {
 public:
  // Unchecked: handles are trusted and only counted, and the host is used by one thread only
  // (it takes no lock), so that a benchmark measures the plug-in rather than the host's
  // bookkeeping.
  enum class Checking { Checked, Unchecked };
  explicit ScriptHost(Checking checking = Checking::Checked);
  ~ScriptHost();  // frees what is still live, cycles included
  ScriptHost(const ScriptHost&) = delete;
  ScriptHost& operator=(const ScriptHost&) = delete;

  ExtensionInterface* Interface();

  // Values made for a call (each live until released; the driver releases its arguments).
  void* Undefined();
  void* Null();
  void* Int(int number);
  void* Double(double number);
  void* String(const std::string& text);
  void* Bool(bool truth);
  void* ObjectValue(void* object);  // the value takes its own reference
  void Release(void* value);

  // Objects: the caller holds one reference. Property values are copied.
  void* NewObject(const std::vector<std::pair<std::string, void*>>& properties = {});
  void* NewArray(const std::vector<void*>& elements);
  void SetProperty(void* object, const std::string& name, void* value);
  void Retain(void* object);
  void ReleaseObject(void* object);
  // Drops the object's properties and elements (the host has no collector: cycles are broken
  // by hand before their objects can go).
  void Empty(void* object);

  // Reading values and objects back.
  Kind KindOf(void* value);
  int IntOf(void* value);
  double DoubleOf(void* value);
  std::string StringOf(void* value);
  void* ObjectOf(void* value);  // borrowed, null when the value holds none
  bool IsArray(void* object);
  int Refs(void* object);
  std::vector<std::string> PropertyNames(void* object);  // insertion order
  // Compact text of a value: objects in insertion order, arrays as lists, and
  // undefined, <unset> and <bad-argument> for the values JSON has not.
  std::string Describe(void* value);
  std::string DescribeObject(void* object);

  size_t LiveValues();
  size_t LiveTexts();
  size_t LiveObjects();

  // Driver over a plug-in's record. Results are fresh values, unset unless the handler stored
  // one, owned by the caller; null when the call was refused (unknown name or wrong flag,
  // see LastRefusal). Argument values are released after the call.
  void Attach(PluginInfo* record);
  const PluginClassInfo* Class(const std::string& name);
  void* Call(const std::string& className, const std::string& method, const std::vector<void*>& args = {});
  // An object of the class made by its Constructor (one reference, held by the caller).
  void* Construct(const std::string& className, const std::vector<void*>& args = {});
  void* Invoke(void* object, const std::string& method, const std::vector<void*>& args = {});
  // The class's Destructor, then the caller's reference dropped: what garbage collection does.
  void Destroy(void* object);
  void* NativeOf(void* object);
  // Gives an object a native instance of the test's (as another plug-in class's would be).
  void SetNative(void* object, void* native);
  const std::string& LastRefusal();

  // Script methods the plug-in called (CallMethod), with their arguments described.
  struct MethodCall {
    void* object;
    std::string name;
    std::vector<std::string> args;
  };
  std::vector<MethodCall> MethodCalls();
  void OnMethodCall(std::function<void(const MethodCall&, void* result)> handler);

  struct Model;

 private:
  std::unique_ptr<Model> mModel;
};

}  // namespace pxscript
