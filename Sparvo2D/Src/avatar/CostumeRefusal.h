// Additions to a costume that run out of memory are refused whole.
#pragma once
#include <map>
#include <new>

#include <Sparvo2D/AvatarCostume.h>
#include "scene/RefusedLoad.h"

namespace costumememory {

// Runs add(); when it finds no memory, the costume is put back as it was before.
template <typename F>
void RefusingNoMemory(AvatarCostume& costume, const char* where, const Glib::ustring& path, F add) {
  AvatarCostume::tComponents components;
  std::map<Glib::ustring, tAvatarAudio> audio;
  bool adding = false;
  try {
    components = costume.mComponents;
    audio = costume.mAudio;
    adding = true;
    add();
  } catch (const std::bad_alloc&) {
    // Swapping allocates nothing.
    if (adding) {
      costume.mComponents.swap(components);
      costume.mAudio.swap(audio);
    }
    scenememory::ReportRefusedLoad(where, path.c_str());
  }
}

}  // namespace costumememory
