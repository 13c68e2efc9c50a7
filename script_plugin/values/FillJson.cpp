// Script to JSON. Members of unknown types are dropped. A member whose object is already being
// walked (a cycle) or that would nest deeper than the data library's reader takes is dropped
// too, with a warning: the walk must end, and every file it writes must read back.
#include "values/FillJson.h"

#include <cstring>
#include <unordered_set>

#include "entry/PluginDebug.h"
#include "json_reader.h"
#include "values/ScriptText.h"

namespace {
// The player lists three properties of an array ahead of its elements.
const int kArrayLeadingProperties = 3;

// Created on first use, destroyed at exit.
const char* SkippedName(int i) {
  static const Glib::ustring names[] = {"__proto__", "__constructor__"};
  return names[i].c_str();
}

// Moves a fresh value in without copying it.
void Put(OZM::Value& to, OZM::Value&& from) { to.swap(from); }

class Walk {
 public:
  explicit Walk(ExtensionInterface* ext) : mExt(ext) {}

  void FillObject(void* object, OZM::Value& out, int depth) {
    Put(out, OZM::Value(OZM::objectValue));
    Enter(object);
    Each(object, 0, [&](void* value, const char* name) {
      if (name == nullptr || std::strcmp(name, SkippedName(0)) == 0 || std::strcmp(name, SkippedName(1)) == 0) return;
      Member(value, depth, name, [&]() -> OZM::Value& { return out[name]; });
    });
    Leave(object);
  }

  void FillArray(void* array, OZM::Value& out, int depth) {
    Put(out, OZM::Value(OZM::arrayValue));
    Enter(array);
    Each(array, kArrayLeadingProperties, [&](void* value, const char*) {
      Member(value, depth, "element", [&]() -> OZM::Value& { return out[out.size()]; });
    });
    Leave(array);
  }

 private:
  template <typename Visit>
  void Each(void* object, int first, Visit visit) {
    if (object == nullptr) return;
    void* scratch = nullptr;
    mExt->NewValue(mExt, &scratch, 0);
    if (scratch == nullptr) return;
    int count = 0;
    mExt->GetPropertyCount(mExt, object, &count);
    for (int i = first; i < count; ++i) {
      const char* name = nullptr;
      mExt->GetPropertyAt(mExt, object, i, scratch, &name);
      visit(scratch, name);
    }
    mExt->ReleaseValue(mExt, scratch);
  }

  // Converts one member; `place` makes its JSON slot only when something is written.
  template <typename Place>
  void Member(void* value, int depth, const char* name, Place place) {
    int type = -1;
    mExt->GetType(mExt, value, &type);
    switch (type) {
      case kExtTypeInt: {
        int n = 0;
        mExt->GetInt(mExt, value, &n);
        Put(place(), OZM::Value(n));
        break;
      }
      case kExtTypeDouble: {
        double d = 0;
        mExt->GetDouble(mExt, value, &d);
        Put(place(), OZM::Value(d));
        break;
      }
      case kExtTypeString: {
        const ScriptText text(mExt, value);
        Put(place(), OZM::Value(text.get() != nullptr ? text.get() : ""));
        break;
      }
      case kExtTypeBool: {
        int truth = 0;
        mExt->GetBool(mExt, value, &truth);
        Put(place(), OZM::Value(truth != 0));
        break;
      }
      case kExtTypeObject: {
        void* child = nullptr;
        mExt->GetObject(mExt, value, &child);
        if (mOnPath.count(child) != 0) {
          debugMPI_.DebugOut(kPluginWarning, "WARNING:  %s refers back to an enclosing object: left out\n", name);
          break;
        }
        if (depth + 1 > OZM::Reader::kMaxNesting) {
          debugMPI_.DebugOut(kPluginWarning, "WARNING:  %s nests deeper than %d levels: left out\n", name,
                             OZM::Reader::kMaxNesting);
          break;
        }
        int isArray = 0;
        mExt->IsInstanceOf(mExt, child, "Array", &isArray);
        if (isArray != 0) {
          FillArray(child, place(), depth + 1);
        } else {
          FillObject(child, place(), depth + 1);
        }
        break;
      }
      default:
        break;
    }
  }

  void Enter(void* object) {
    if (object != nullptr) mOnPath.insert(object);
  }
  void Leave(void* object) { mOnPath.erase(object); }

  ExtensionInterface* mExt;
  std::unordered_set<void*> mOnPath;  // the objects being walked, from the root down
};
}  // namespace

OZM::Value FillJsonObject(ExtensionInterface* ext, void* object) {
  OZM::Value out;  // returned in place
  Walk(ext).FillObject(object, out, 1);
  return out;
}

OZM::Value FillJsonArray(ExtensionInterface* ext, void* array) {
  OZM::Value out;
  Walk(ext).FillArray(array, out, 1);
  return out;
}
