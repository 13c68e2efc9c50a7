// The event classes' hooks: the Constructor reads the arguments the class's row names and
// makes the native event object with its record; the Destructor deletes it. Live event objects
// are kept in a set, so Append never reads a native pointer of any other class.
#include <unordered_set>

#include "entry/PluginDebug.h"
#include "logging/EventTable.h"
#include "logging/LoggingPlugin.h"

namespace {
std::unordered_set<const void*>& LiveEvents() {
  static std::unordered_set<const void*> live;
  return live;
}

// The event object of one row: traces under its class's native name.
class PX_Logging_Event : public PX_Logging_BaseType {
 public:
  PX_Logging_Event(const EventRow& row, const EventArgs& args) : PX_Logging_BaseType(nullptr), mRow(row) {
    debugMPI_.DebugOut(kPluginTrace, "%s::%s \n", mRow.nativeName, mRow.nativeName);
    mRecord = mRow.make(args);
  }
  ~PX_Logging_Event() override {
    debugMPI_.DebugOut(kPluginTrace, "%s::~%s \n", mRow.nativeName, mRow.nativeName);
    delete mRecord;
  }

 private:
  const EventRow& mRow;
};

void Construct(const EventRow& row, FnInfo* fn) {
  debugMPI_.DebugOut(kPluginTrace, "%s::Constructor in LoggingPlugin \n", row.nativeName);
  ExtensionInterface* ext = fn->mExtension;
  EventArgs args = {{0, 0}, {"null", "null", "null"}};
  char* read[3] = {nullptr, nullptr, nullptr};
  int ints = 0, texts = 0;
  for (int i = 0; row.kinds[i] != '\0'; ++i) {
    const bool present = i < fn->mArgCount;
    if (row.kinds[i] == 'i') {
      if (present && ints < 2) ext->GetInt(ext, fn->mArgs[i], &args.ints[ints]);
      ++ints;
    } else {
      if (present && texts < 3) {
        ext->GetString(ext, fn->mArgs[i], &read[texts]);
        if (read[texts] != nullptr) args.texts[texts] = read[texts];
      }
      ++texts;
    }
  }
  fn->mNativeInstance = new PX_Logging_Event(row, args);
  // Only texts the player handed out go back: a slot never read holds no text of its.
  for (char* text : read) {
    if (text != nullptr) ext->FreeString(ext, text);
  }
}

void Destruct(const EventRow& row, FnInfo* fn) {
  debugMPI_.DebugOut(kPluginTrace, "%s::Destructor in LoggingPlugin \n", row.nativeName);
  if (PX_Logging_BaseType::IsLiveEvent(fn->mNativeInstance)) {
    delete static_cast<PX_Logging_BaseType*>(fn->mNativeInstance);
    fn->mNativeInstance = nullptr;
  }
}
}  // namespace

PX_Logging_BaseType::PX_Logging_BaseType(CLogData* record) : mMark(kMark), mRecord(record) {
  LiveEvents().insert(this);
}
PX_Logging_BaseType::~PX_Logging_BaseType() { LiveEvents().erase(this); }

bool PX_Logging_BaseType::IsLiveEvent(const void* native) {
  if (native == nullptr || LiveEvents().count(native) == 0) return false;
  return static_cast<const PX_Logging_BaseType*>(native)->mMark == kMark;
}

template <int N>
void EventConstructor(FnInfo* fn) {
  Construct(kEventRows[N], fn);
}
template <int N>
void EventDestructor(FnInfo* fn) {
  Destruct(kEventRows[N], fn);
}

// Each class's hooks, for the registration table.
#define PX_EVENT_HOOKS(n)                     \
  template void EventConstructor<n>(FnInfo*); \
  template void EventDestructor<n>(FnInfo*);
PX_EVENT_HOOKS(0)
PX_EVENT_HOOKS(1)
PX_EVENT_HOOKS(2)
PX_EVENT_HOOKS(3)
PX_EVENT_HOOKS(4)
PX_EVENT_HOOKS(5)
PX_EVENT_HOOKS(6)
PX_EVENT_HOOKS(7)
PX_EVENT_HOOKS(8)
PX_EVENT_HOOKS(9)
PX_EVENT_HOOKS(10)
PX_EVENT_HOOKS(11)
PX_EVENT_HOOKS(12)
PX_EVENT_HOOKS(13)
PX_EVENT_HOOKS(14)
PX_EVENT_HOOKS(15)
PX_EVENT_HOOKS(16)
PX_EVENT_HOOKS(17)
PX_EVENT_HOOKS(18)
PX_EVENT_HOOKS(19)
PX_EVENT_HOOKS(20)
PX_EVENT_HOOKS(21)
PX_EVENT_HOOKS(22)
PX_EVENT_HOOKS(23)
PX_EVENT_HOOKS(24)
PX_EVENT_HOOKS(25)
PX_EVENT_HOOKS(26)
PX_EVENT_HOOKS(27)
PX_EVENT_HOOKS(28)
PX_EVENT_HOOKS(29)
PX_EVENT_HOOKS(30)
PX_EVENT_HOOKS(31)
PX_EVENT_HOOKS(32)
PX_EVENT_HOOKS(33)
