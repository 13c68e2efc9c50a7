// CMilestones: the named achievements of a player slot, kept in the slot's
// "Milestones.json" (an object of names, each true). Holds no state: every call reads the
// file and, when it changes something, rewrites it whole.
#pragma once
#include <SparvoJSON/PlayerID.h>
#include <SparvoJSON/SparvoJSONExport.h>
#include <glibmm/ustring.h>
#include <vector>

class SPARVOJSON_API CMilestones {
 public:
  // The one object, made on the first call; it holds no state, so any object serves as well.
  static CMilestones* Instance();
  static CMilestones* mpInstance;

  // Nothing to set up or copy.
  CMilestones() {}
  CMilestones(const CMilestones&) {}
  CMilestones& operator=(const CMilestones&) { return *this; }
  // Nothing to release.
  ~CMilestones() {}

  // For the current player; only the slots 0 to 2 have milestones.
  bool Add(Glib::ustring name);     // false when present, unreadable or not saved
  bool Remove(Glib::ustring name);  // false when absent, unreadable or not saved
  bool Remove();                    // deletes the player's file
  bool ClearAll();                  // the same as Remove()
  bool ClearAll(tPlayerID player);  // deletes the slot's file
  // Names in key order; empty when the file is missing or unreadable.
  std::vector<Glib::ustring> Get();
  std::vector<Glib::ustring> Get(tPlayerID player);
  // Those of `names`, in their order and with their repeats, that are milestones.
  std::vector<Glib::ustring> GetMatch(std::vector<Glib::ustring> names);
};
