// The older per-item handle on a create-your-own activity: reads and writes the item in the
// manifest itself. Must not outlive its CCyo.
#pragma once
#include <SparvoJSON/Cyo.h>
#include <SparvoJSON/SparvoJSONExport.h>
#include <glibmm/ustring.h>

namespace OZM {

class SPARVOJSON_API CCyoItem {
 public:
  // Borrows the owner's manifest; deleting the item leaves both alone.
  CCyoItem(unsigned long index, CJSonFile* document, CCyo* owner);
  ~CCyoItem();

  // All deprecated.
  tCyoStatus GetStatus();
  void SetStatus(tCyoStatus status);  // saves the manifest
  Glib::ustring GetValue();
  Glib::ustring GetAudio();

 private:
  unsigned long mIndex;
  CJSonFile* mDocument;  // the owner's manifest; not owned
  CCyo* mOwner;          // not owned
};

}  // namespace OZM
