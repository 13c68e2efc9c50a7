// Milestones: one JSON object per player slot, read and rewritten whole by each call.
#include <SparvoJSON/Milestones.h>

#include <SparvoJSON/BaseUtils.h>
#include <SparvoJSON/JsonFile.h>
#include <SparvoJSON/SystemData.h>

// Created on the first Instance call.
CMilestones* CMilestones::mpInstance = nullptr;

namespace {

// Slots 0 to 2 only; casting to unsigned first makes a negative ID huge, so it fails too.
bool IsSlot(tPlayerID player) { return static_cast<uint32_t>(player) <= 2; }

// Each slot keeps its own file in that slot's local data folder.
Glib::ustring FileOf(tPlayerID player) {
  return CSystemData::Instance()->GetLocalDataPath(player, ".") + "Milestones.json";
}

tPlayerID CurrentPlayer() { return CSystemData::Instance()->GetCurrentPlayerID(); }

// Loads the slot's file; a file whose root is not an object counts as unreadable.
bool Load(OZM::CJSonFile& file) { return file.Load() == 0 && file.mRoot.isObject(); }

// True for every valid slot, whatever the removal of the file returns.
bool Delete(tPlayerID player) {
  if (!IsSlot(player)) return false;
  BaseUtils::Instance()->RM(FileOf(player));
  return true;
}

}  // namespace

CMilestones* CMilestones::Instance() {
  if (mpInstance == nullptr) mpInstance = new CMilestones();
  return mpInstance;
}

bool CMilestones::Add(Glib::ustring name) {
  const tPlayerID player = CurrentPlayer();
  if (!IsSlot(player)) return false;
  OZM::CJSonFile file(FileOf(player), 1);
  // Fails when the file does not load as an object or already holds the name, so a milestone is
  // added once; true is only a marker.
  if (!Load(file) || file.mRoot.isMember(name)) return false;
  file.mRoot[name] = OZM::Value(true);
  return file.Save() == 0;
}

bool CMilestones::Remove(Glib::ustring name) {
  const tPlayerID player = CurrentPlayer();
  if (!IsSlot(player)) return false;
  OZM::CJSonFile file(FileOf(player), 0);
  if (!Load(file) || !file.mRoot.isMember(name)) return false;
  // The member was just found, so this fails only if the removal itself fails.
  if (!file.mRoot.remove(name.c_str())) return false;
  return file.Save() == 0;
}

// Both this and ClearAll drop the current player's whole file rather than one milestone.
bool CMilestones::Remove() { return Delete(CurrentPlayer()); }

bool CMilestones::ClearAll() { return Delete(CurrentPlayer()); }

bool CMilestones::ClearAll(tPlayerID player) { return Delete(player); }

std::vector<Glib::ustring> CMilestones::Get() { return Get(CurrentPlayer()); }

std::vector<Glib::ustring> CMilestones::Get(tPlayerID player) {
  std::vector<Glib::ustring> names;
  if (!IsSlot(player)) return names;
  OZM::CJSonFile file(FileOf(player), 0);
  if (!Load(file)) return names;
  // Names come in the order asMap gives them; a missing or unreadable file gives an empty list.
  for (const auto& member : file.mRoot.asMap()) names.push_back(member.first.c_str());
  return names;
}

// Keeps the given order; a name passed twice and present is returned twice.
std::vector<Glib::ustring> CMilestones::GetMatch(std::vector<Glib::ustring> names) {
  std::vector<Glib::ustring> found;
  const tPlayerID player = CurrentPlayer();
  if (!IsSlot(player)) return found;
  OZM::CJSonFile file(FileOf(player), 0);
  if (!Load(file)) return found;
  for (const Glib::ustring& name : names) {
    // Only member names are checked, not their values.
    if (file.mRoot.isMember(name)) found.push_back(name);
  }
  return found;
}
