// Script to JSON. Members of unknown types are dropped. A member whose object is already being
// walked (a cycle) or that would nest deeper than the data library's reader takes is dropped
// too, with a warning: the walk must end, and every file it writes must read back.
#include "values/FillJson.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <SparvoJSON/JsonReader.h>
#include <SparvoJSON/JsonWriter.h>
#include "entry/PluginDebug.h"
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

// What both conversions share: the enumeration of properties, the objects on the path from
// the root, and which members are left out.
class WalkBase {
 protected:
  explicit WalkBase(ExtensionInterface* ext) : mExt(ext) {}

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
      visit(scratch, name, i);
    }
    mExt->ReleaseValue(mExt, scratch);
  }

  static bool Skipped(const char* name) {
    if (name == nullptr) return true;
    // Both skipped names start so; most names do not.
    if (name[0] != '_' || name[1] != '_') return false;
    return std::strcmp(name, SkippedName(0)) == 0 || std::strcmp(name, SkippedName(1)) == 0;
  }

  // The value's type when the member is converted, else -1; a child object that is already
  // being walked or that nests too deep is left out with a warning. `child` is the object.
  int Admit(void* value, int depth, const char* name, void*& child) {
    int type = -1;
    mExt->GetType(mExt, value, &type);
    switch (type) {
      case kExtTypeInt:
      case kExtTypeDouble:
      case kExtTypeString:
      case kExtTypeBool: return type;
      case kExtTypeObject:
        child = nullptr;
        mExt->GetObject(mExt, value, &child);
        if (std::find(mOnPath.begin(), mOnPath.end(), child) != mOnPath.end()) {
          if (!mQuiet) {
            debugMPI_.DebugOut(kPluginWarning, "WARNING:  %s refers back to an enclosing object: left out\n", name);
          }
          return -1;
        }
        if (depth + 1 > OZM::Reader::kMaxNesting) {
          if (!mQuiet) {
            debugMPI_.DebugOut(kPluginWarning, "WARNING:  %s nests deeper than %d levels: left out\n", name,
                               OZM::Reader::kMaxNesting);
          }
          return -1;
        }
        return type;
      default: return -1;
    }
  }

  bool IsArray(void* object) {
    int isArray = 0;
    mExt->IsInstanceOf(mExt, object, "Array", &isArray);
    return isArray != 0;
  }

  // Walks nest: the object left is the one entered last.
  void Enter(void* object) {
    if (object != nullptr) mOnPath.push_back(object);
  }
  void Leave(void* object) {
    if (object != nullptr) mOnPath.pop_back();
  }

  // Silences the warnings while it lives, when asked to.
  struct Quiet {
    Quiet(WalkBase& walk, bool quiet) : walk(walk), was(walk.mQuiet) { walk.mQuiet = was || quiet; }
    ~Quiet() { walk.mQuiet = was; }
    WalkBase& walk;
    bool was;
  };

  ExtensionInterface* mExt;
  // The objects being walked, from the root down: no longer than the reader's nesting, and a
  // search along it costs less than a hash set's node for every object entered.
  std::vector<void*> mOnPath;
  bool mQuiet = false;
};

// Into a value tree.
class Walk : WalkBase {
 public:
  explicit Walk(ExtensionInterface* ext) : WalkBase(ext) {}

  void FillObject(void* object, OZM::Value& out, int depth) {
    Put(out, OZM::Value(OZM::objectValue));
    Enter(object);
    Each(object, 0, [&](void* value, const char* name, int) {
      if (Skipped(name)) return;
      Member(value, depth, name, [&]() -> OZM::Value& { return out[name]; });
    });
    Leave(object);
  }

  void FillArray(void* array, OZM::Value& out, int depth) {
    Put(out, OZM::Value(OZM::arrayValue));
    Enter(array);
    Each(array, kArrayLeadingProperties, [&](void* value, const char*, int) {
      Member(value, depth, "element", [&]() -> OZM::Value& { return out[out.size()]; });
    });
    Leave(array);
  }

 private:
  // Converts one member; `place` makes its JSON slot only when something is written.
  template <typename Place>
  void Member(void* value, int depth, const char* name, Place place) {
    void* child = nullptr;
    switch (Admit(value, depth, name, child)) {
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
      case kExtTypeObject:
        if (IsArray(child)) {
          FillArray(child, place(), depth + 1);
        } else {
          FillObject(child, place(), depth + 1);
        }
        break;
      default: break;
    }
  }
};

// Straight into compact text, in the bytes the value tree would be written in: members in
// name order, of equal names the one converted last.
class TextWalk : WalkBase {
 public:
  explicit TextWalk(ExtensionInterface* ext) : WalkBase(ext) {}

  void Object(void* object, int depth) {
    mOut.put('{');
    Enter(object);
    // Objects mostly list their properties in name order already (those PX.JSON.load made
    // do): then each member is written as it comes. At the first name out of order the
    // members go back out and are written again sorted.
    const size_t start = mOut.size();
    const char* last = nullptr;
    int broken = -1;
    bool first = true;
    Each(object, 0, [&](void* value, const char* name, int i) {
      if (broken >= 0 || Skipped(name)) return;
      if (last != nullptr && std::strcmp(last, name) >= 0) {
        broken = i;
        return;
      }
      last = name;
      void* child = nullptr;
      int type = Admit(value, depth, name, child);
      if (type < 0) return;
      if (!first) mOut.put(',');
      first = false;
      mOut.putName(name);
      Member(value, type, child, depth);
    });
    if (broken >= 0) {
      mOut.truncate(start);
      Sorted(object, depth, broken);
    }
    Leave(object);
    mOut.put('}');
  }

  void Array(void* array, int depth) {
    mOut.put('[');
    Enter(array);
    bool first = true;
    Each(array, kArrayLeadingProperties, [&](void* value, const char*, int) {
      void* child = nullptr;
      int type = Admit(value, depth, "element", child);
      if (type < 0) return;
      if (!first) mOut.put(',');
      first = false;
      Member(value, type, child, depth);
    });
    Leave(array);
    mOut.put(']');
  }

  std::string Take() { return mOut.take(); }

 private:
  // The members in name order, of equal names the one converted last. The properties before
  // `seen` were converted once already: their warnings are not given again.
  void Sorted(void* object, int depth, int seen) {
    struct Property {
      const char* name;
      int index;
    };
    std::vector<Property> properties;
    Each(object, 0, [&](void*, const char* name, int i) {
      if (!Skipped(name)) properties.push_back({name, i});
    });
    std::stable_sort(properties.begin(), properties.end(),
                     [](const Property& a, const Property& b) { return std::strcmp(a.name, b.name) < 0; });
    bool first = true;
    void* scratch = nullptr;
    if (!properties.empty()) mExt->NewValue(mExt, &scratch, 0);
    for (size_t k = 0; k < properties.size() && scratch != nullptr;) {
      size_t end = k + 1;
      while (end < properties.size() && std::strcmp(properties[end].name, properties[k].name) == 0) ++end;
      for (size_t j = end; j-- > k;) {
        const char* name = nullptr;
        mExt->GetPropertyAt(mExt, object, properties[j].index, scratch, &name);
        Quiet quiet(*this, properties[j].index < seen);
        void* child = nullptr;
        int type = Admit(scratch, depth, name, child);
        if (type < 0) continue;
        if (!first) mOut.put(',');
        first = false;
        mOut.putName(name);
        Member(scratch, type, child, depth);
        break;
      }
      k = end;
    }
    if (scratch != nullptr) mExt->ReleaseValue(mExt, scratch);
  }

  void Member(void* value, int type, void* child, int depth) {
    switch (type) {
      case kExtTypeInt: {
        int n = 0;
        mExt->GetInt(mExt, value, &n);
        mOut.putInt(n);
        break;
      }
      case kExtTypeDouble: {
        double d = 0;
        mExt->GetDouble(mExt, value, &d);
        mOut.putReal(d);
        break;
      }
      case kExtTypeString: {
        const ScriptText text(mExt, value);
        mOut.putString(text.get() != nullptr ? text.get() : "");
        break;
      }
      case kExtTypeBool: {
        int truth = 0;
        mExt->GetBool(mExt, value, &truth);
        mOut.putBool(truth != 0);
        break;
      }
      default:
        if (IsArray(child)) {
          Array(child, depth + 1);
        } else {
          Object(child, depth + 1);
        }
        break;
    }
  }

  OZM::CompactWriter mOut;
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

std::string JsonTextOfObject(ExtensionInterface* ext, void* object) {
  TextWalk walk(ext);
  walk.Object(object, 1);
  return walk.Take();
}

std::string JsonTextOfArray(ExtensionInterface* ext, void* array) {
  TextWalk walk(ext);
  walk.Array(array, 1);
  return walk.Take();
}
