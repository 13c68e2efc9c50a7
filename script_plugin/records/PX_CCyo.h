// PX.CCyo: one create-your-own activity of the current player, opened by its curriculum-type
// name; items are read by index and their status is kept in the player's progress file.
#pragma once
#include <glibmm/ustring.h>

#include "PluginInterface.h"

namespace OZM {
class CCyo;
}

class PX_CCyo {
 public:
  explicit PX_CCyo(const Glib::ustring& name);
  ~PX_CCyo();  // the activity's end saves the player's progress
  PX_CCyo(const PX_CCyo&) = delete;
  PX_CCyo& operator=(const PX_CCyo&) = delete;

  OZM::CCyo* Activity() const { return mCyo; }

  // Hooks: an activity only when a name is given.
  static void Constructor(FnInfo* fn);
  static void Destructor(FnInfo* fn);

  static void __resolve(FnInfo* fn);  // class function: the status names
  static void IsLoaded(FnInfo* fn);
  static void size(FnInfo* fn);
  static void SetStatus(FnInfo* fn);  // SetStatus(index, status)
  static void GetStatus(FnInfo* fn);  // GetStatus(index)
  static void GetValue(FnInfo* fn);
  static void GetAudio(FnInfo* fn);
  static void GetCompletionParameters(FnInfo* fn);

 private:
  OZM::CCyo* mCyo;
};
