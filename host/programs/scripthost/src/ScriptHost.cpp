// The script host's public side: values and objects for tests, and the driver that calls a
// plug-in's script classes the way the player does.
#include "ScriptHost.h"

#include "Model.h"

namespace pxscript {

namespace {
// HostLock is recursive, so a handler that calls back into the host while a host call holds the
// lock does not deadlock.
typedef std::lock_guard<HostLock> Guard;
}

ScriptHost::ScriptHost(Checking checking) : mModel(new Model()) {
  // An unchecked host also turns the lock off; it may then be used from one thread only.
  mModel->checked = checking == Checking::Checked;
  if (!mModel->checked) mModel->lock.TurnOff();
  FillTable(mModel->table.ext);
  // The table is the first member of HostTable, so Model::Of can find the model from the table
  // pointer the plug-in passes back.
  mModel->table.model = mModel.get();
}

ScriptHost::~ScriptHost() {}

ExtensionInterface* ScriptHost::Interface() { return &mModel->table.ext; }

namespace {
// The value is made and filled under one hold of the lock, so no other thread sees a half-filled
// value.
template <typename Fill>
void* Make(ScriptHost::Model& m, Kind kind, Fill fill) {
  Guard g(m.lock);
  Value* v = m.NewValue();
  v->kind = kind;
  fill(*v);
  return v;
}
}  // namespace

void* ScriptHost::Undefined() {
  return Make(*mModel, Kind::Undefined, [](Value&) {});
}
void* ScriptHost::Null() {
  return Make(*mModel, Kind::Null, [](Value&) {});
}
void* ScriptHost::Int(int number) {
  return Make(*mModel, Kind::Int, [&](Value& v) { v.i = number; });
}
void* ScriptHost::Double(double number) {
  return Make(*mModel, Kind::Double, [&](Value& v) { v.d = number; });
}
void* ScriptHost::String(const std::string& text) {
  // An empty string gets a null text and no allocation.
  return Make(*mModel, Kind::String, [&](Value& v) { v.s = Model::NewText(text); });
}
void* ScriptHost::Bool(bool truth) {
  // Stored in i as 0 or 1; IntOf returns it as it is.
  return Make(*mModel, Kind::Bool, [&](Value& v) { v.i = truth; });
}
void* ScriptHost::ObjectValue(void* object) {
  // This outer hold keeps the check and the retain in one critical section; Make takes the same
  // lock again. A null object passes both and gives an Object value with no object, which
  // describes as "<no object>".
  Guard g(mModel->lock);
  Object* o = mModel->CheckObject(object);
  return Make(*mModel, Kind::Object, [&](Value& v) {
    mModel->Retain(o);
    v.object = o;
  });
}

// A checked host aborts on a handle that is not live, a second release included.
void ScriptHost::Release(void* value) {
  Guard g(mModel->lock);
  mModel->ReleaseValue(mModel->CheckValue(value));
}

void* ScriptHost::NewObject(const std::vector<std::pair<std::string, void*>>& properties) {
  Guard g(mModel->lock);
  Object* o = mModel->NewObject("Object");
  // Each value is copied with references of its own, so the caller still releases its handles. A
  // repeated name overwrites the first property and keeps its position.
  for (const auto& p : properties) mModel->Assign(mModel->Property(o, p.first), *mModel->CheckValue(p.second));
  return o;
}

void* ScriptHost::NewArray(const std::vector<void*>& elements) {
  Guard g(mModel->lock);
  Object* o = mModel->NewObject("Array");
  // The resized slots start Unset, so Assign has nothing old to drop.
  o->elements.resize(elements.size());
  for (size_t i = 0; i < elements.size(); ++i) mModel->Assign(o->elements[i], *mModel->CheckValue(elements[i]));
  return o;
}

void ScriptHost::SetProperty(void* object, const std::string& name, void* value) {
  Guard g(mModel->lock);
  Object* o = mModel->CheckObject(object);
  mModel->Assign(mModel->Property(o, name), *mModel->CheckValue(value));
}

void ScriptHost::Empty(void* object) {
  Guard g(mModel->lock);
  Object* o = mModel->CheckObject(object);
  if (o == nullptr) return;
  // Emptied first, then released: a release may free this very object.
  std::vector<Property> properties;
  std::vector<Value> elements;
  properties.swap(o->properties);
  o->index.reset();
  elements.swap(o->elements);
  for (auto& p : properties) mModel->Clear(p.value);
  for (auto& e : elements) mModel->Clear(e);
}

void ScriptHost::Retain(void* object) {
  Guard g(mModel->lock);
  mModel->Retain(mModel->CheckObject(object));
}

void ScriptHost::ReleaseObject(void* object) {
  Guard g(mModel->lock);
  mModel->Release(mModel->CheckObject(object));
}

Kind ScriptHost::KindOf(void* value) {
  Guard g(mModel->lock);
  return mModel->CheckValue(value)->kind;
}
int ScriptHost::IntOf(void* value) {
  Guard g(mModel->lock);
  // Returns i for any kind: 0 or 1 for a Bool, and 0 for kinds that never set it.
  return mModel->CheckValue(value)->i;
}
double ScriptHost::DoubleOf(void* value) {
  Guard g(mModel->lock);
  // Any kind but Double reads as 0.
  return mModel->CheckValue(value)->number();
}
std::string ScriptHost::StringOf(void* value) {
  Guard g(mModel->lock);
  // Anything that is not a String reads as "".
  return std::string(Model::TextOf(*mModel->CheckValue(value)));
}
void* ScriptHost::ObjectOf(void* value) {
  Guard g(mModel->lock);
  return mModel->CheckValue(value)->held();
}
bool ScriptHost::IsArray(void* object) {
  Guard g(mModel->lock);
  Object* o = mModel->CheckObject(object);
  return o != nullptr && o->array;
}
int ScriptHost::Refs(void* object) {
  Guard g(mModel->lock);
  Object* o = mModel->CheckObject(object);
  // A null object reads as 0 references.
  return o != nullptr ? o->refs : 0;
}
std::vector<std::string> ScriptHost::PropertyNames(void* object) {
  Guard g(mModel->lock);
  std::vector<std::string> out;
  if (Object* o = mModel->CheckObject(object)) {
    for (const auto& p : o->properties) out.push_back(std::string(p.name));
  }
  return out;
}
std::string ScriptHost::Describe(void* value) {
  Guard g(mModel->lock);
  return mModel->Describe(*mModel->CheckValue(value), 0);
}
std::string ScriptHost::DescribeObject(void* object) {
  Guard g(mModel->lock);
  return mModel->DescribeObject(mModel->CheckObject(object), 0);
}

size_t ScriptHost::LiveValues() {
  Guard g(mModel->lock);
  return mModel->valueCount;
}
size_t ScriptHost::LiveTexts() {
  Guard g(mModel->lock);
  return mModel->textCount;
}
size_t ScriptHost::LiveObjects() {
  Guard g(mModel->lock);
  return mModel->objectCount;
}

void ScriptHost::Attach(PluginInfo* record) {
  Guard g(mModel->lock);
  // Each attach replaces the whole table. A null record leaves no classes, and a repeated class
  // name keeps the later record.
  mModel->classes.clear();
  for (const PluginClassInfo* c = record != nullptr ? record->mFirstClass : nullptr; c != nullptr; c = c->mNext) {
    mModel->classes[c->mClassName] = c;
  }
}

const PluginClassInfo* ScriptHost::Class(const std::string& name) {
  Guard g(mModel->lock);
  auto it = mModel->classes.find(name);
  return it != mModel->classes.end() ? it->second : nullptr;
}

namespace {
// The method's handler when its flag is the one asked for; else null with the reason.
PluginHandler Find(ScriptHost::Model& m, const PluginClassInfo* c, const std::string& method, uint32_t flag) {
  if (c == nullptr) {
    m.refusal = "no such class";
    return nullptr;
  }
  for (uint32_t i = 0; i < c->mMethodCount; ++i) {
    if (method != c->mMethodNames[i]) continue;
    // The flag must match exactly; calling an instance method through Call, or a class function
    // through Invoke, is refused with the reason.
    if (c->mMethodFlags[i] != flag) {
      m.refusal = std::string(c->mClassName) + "." + method +
                  (flag == kPluginClassFunction ? " is an instance method" : " is a class function");
      return nullptr;
    }
    return c->mHandlers[i];
  }
  m.refusal = std::string(c->mClassName) + " has no method " + method;
  return nullptr;
}

// Runs one hook or handler with a fresh result value; releases the arguments afterwards.
void* Run(ScriptHost& host, ScriptHost::Model& m, PluginHandler handler, void* object, void** native,
          const std::vector<void*>& args) {
  void* result = nullptr;
  {
    Guard g(m.lock);
    result = m.NewValue();
  }
  FnInfo fn{host.Interface(), nullptr, static_cast<int32_t>(args.size()),    const_cast<void**>(args.data()),
            result,           object,  native != nullptr ? *native : nullptr};
  // A missing handler, such as a class with no Constructor, leaves the result Unset.
  if (handler != nullptr) handler(&fn);
  if (native != nullptr) *native = fn.mNativeInstance;
  for (void* a : args) host.Release(a);
  return result;
}
}  // namespace

void* ScriptHost::Call(const std::string& className, const std::string& method, const std::vector<void*>& args) {
  PluginHandler handler;
  {
    Guard g(mModel->lock);
    handler = Find(*mModel, Class(className), method, kPluginClassFunction);
  }
  // The arguments are released on refusal too, so the caller gives them up in either case.
  if (handler == nullptr) {
    for (void* a : args) Release(a);
    return nullptr;
  }
  return Run(*this, *mModel, handler, nullptr, nullptr, args);
}

void* ScriptHost::Construct(const std::string& className, const std::vector<void*>& args) {
  const PluginClassInfo* c = Class(className);
  Object* o;
  {
    Guard g(mModel->lock);
    // An object is made even for an unknown class. It then carries that name, has no native, and
    // any Invoke on it is refused.
    o = mModel->NewObject(className.c_str());
  }
  void* native = nullptr;
  void* result = Run(*this, *mModel, c != nullptr ? c->mConstructor : nullptr, o, &native, args);
  // A constructor's result value is discarded; only the native instance it left behind is kept.
  Release(result);
  Guard g(mModel->lock);
  o->native = native;
  return o;
}

void* ScriptHost::Invoke(void* object, const std::string& method, const std::vector<void*>& args) {
  PluginHandler handler;
  Object* o;
  {
    Guard g(mModel->lock);
    o = mModel->CheckObject(object);
    handler = o != nullptr ? Find(*mModel, Class(o->className), method, kPluginInstanceMethod) : nullptr;
    if (o == nullptr) mModel->refusal = "no object";
  }
  if (handler == nullptr) {
    for (void* a : args) Release(a);
    return nullptr;
  }
  // The handler receives the object's current native instance through this local copy.
  void* native = o->native;
  return Run(*this, *mModel, handler, o, &native, args);
}

void ScriptHost::Destroy(void* object) {
  Object* o;
  const PluginClassInfo* c;
  {
    Guard g(mModel->lock);
    o = mModel->CheckObject(object);
    c = o != nullptr ? Class(o->className) : nullptr;
  }
  if (o == nullptr) return;
  // The destructor sees the native instance before the reference is dropped; the native is then
  // cleared. An object with no class or no Destructor is only released.
  if (c != nullptr && c->mDestructor != nullptr) {
    void* native = o->native;
    Release(Run(*this, *mModel, c->mDestructor, o, &native, {}));
    o->native = nullptr;
  }
  ReleaseObject(o);
}

void* ScriptHost::NativeOf(void* object) {
  Guard g(mModel->lock);
  Object* o = mModel->CheckObject(object);
  return o != nullptr ? o->native : nullptr;
}

void ScriptHost::SetNative(void* object, void* native) {
  Guard g(mModel->lock);
  if (Object* o = mModel->CheckObject(object)) o->native = native;
}

const std::string& ScriptHost::LastRefusal() { return mModel->refusal; }

std::vector<ScriptHost::MethodCall> ScriptHost::MethodCalls() {
  Guard g(mModel->lock);
  // A copy is returned under the lock, so the caller can read it while handlers keep calling.
  return mModel->calls;
}

void ScriptHost::OnMethodCall(std::function<void(const MethodCall&, void*)> handler) {
  Guard g(mModel->lock);
  mModel->onCall = std::move(handler);
}

}  // namespace pxscript
