// actorDsetDump: an actor document printed as the XML from which actor datasets are built.
// Absent keys print their defaults; nothing is validated.
#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <string>

#include <Sparvo2D/CActor2D.h>
#include <SparvoJSON/JsonFile.h>
#include "scene/SceneJson.h"

using scenejson::Fixed;
using scenejson::Int;
using scenejson::IsInteger;
using scenejson::Member;

namespace {

// Indentation is one tab per level of depth.
std::string Tabs(int depth) { return std::string(static_cast<size_t>(depth), '\t'); }

void Open(int depth, const char* tag) { printf("%s<%s>\n", Tabs(depth).c_str(), tag); }
void Close(int depth, const char* tag) { printf("%s</%s>\n", Tabs(depth).c_str(), tag); }
// Values print with a space on each side, as in "<Tag> 5 </Tag>"; Long carries raw fixed-point
// values.
void Long(int depth, const std::string& tag, long value) {
  printf("%s<%s> %ld </%s>\n", Tabs(depth).c_str(), tag.c_str(), value, tag.c_str());
}
void Int(int depth, const std::string& tag, int value) {
  printf("%s<%s> %d </%s>\n", Tabs(depth).c_str(), tag.c_str(), value, tag.c_str());
}
void Unsigned(int depth, const std::string& tag, unsigned value) {
  printf("%s<%s> %u </%s>\n", Tabs(depth).c_str(), tag.c_str(), value, tag.c_str());
}
void Text(int depth, const std::string& tag, const Glib::ustring& value) {
  printf("%s<%s> %s </%s>\n", Tabs(depth).c_str(), tag.c_str(), value.c_str(), tag.c_str());
}

// A missing or non-string member prints as empty text.
Glib::ustring String(const OZM::Value& v) { return v.isString() ? v.asString() : Glib::ustring(); }
// IDs, durations and opcodes keep only their low 16 bits, so 70000 prints as 4464.
unsigned Low16(const OZM::Value& v) { return static_cast<unsigned>(scenejson::Int(v)) & 0xFFFF; }

// The transform and colour of an element whose tags begin with `prefix` ("Actor",
// "Billboard", "AvatarPiece"), at `depth` tabs.
void Transform(int depth, const std::string& prefix, const OZM::Value& value) {
  const OZM::Value& position = Member(value, "Position");
  const OZM::Value& scale = Member(value, "Scale");
  const OZM::Value& reg = Member(value, "Reg");
  const OZM::Value& color = Member(value, "Color");
  // Without a Position array all three coordinates print 0. Z needs exactly three entries, so [1,
  // 2] prints Z as 0.
  const bool hasPosition = position.isArray();
  Long(depth, prefix + "PositionX", hasPosition ? Fixed(position[0u]).raw() : 0);
  Long(depth, prefix + "PositionY", hasPosition ? Fixed(position[1u]).raw() : 0);
  Long(depth, prefix + "PositionZ", hasPosition && position.size() == 3 ? Fixed(position[2u]).raw() : 0);
  Long(depth, prefix + "Rotation", Fixed(Member(value, "Rotation")).raw());
  // A missing Scale prints the raw value 65536 for each axis.
  Long(depth, prefix + "ScaleX", scale.isArray() ? Fixed(scale[0u]).raw() : 65536);
  Long(depth, prefix + "ScaleY", scale.isArray() ? Fixed(scale[1u]).raw() : 65536);
  Long(depth, prefix + "RegX", reg.isArray() ? Fixed(reg[0u]).raw() : 0);
  Long(depth, prefix + "RegY", reg.isArray() ? Fixed(reg[1u]).raw() : 0);
  const std::string colorTag = prefix + "Color";
  Open(depth, colorTag.c_str());
  const char* const channels[4] = {"Red", "Green", "Blue", "Alpha"};
  // Each channel is masked to 8 bits and defaults to 255 when the array is missing or short: [300,
  // 20] prints Red 44, Green 20, Blue 255, Alpha 255.
  for (unsigned i = 0; i < 4; ++i)
    Int(depth + 1, colorTag + channels[i],
        color.isArray() && i < color.size() ? (scenejson::Int(color[i]) & 0xFF) : 255);
  Close(depth, colorTag.c_str());
}

void Operation(int depth, const OZM::Value& op) {
  // Oparg is either an integer, printed as OperationOparg, or an array whose first two strings
  // print as the two string tags. Whichever form is absent prints 0 or empty strings.
  const OZM::Value& oparg = Member(op, "Oparg");
  Glib::ustring first, second;
  if (oparg.isArray()) {
    if (oparg.size() > 0) first = String(oparg[0u]);
    if (oparg.size() > 1) second = String(oparg[1u]);
  }
  Open(depth, "ActorOperationData");
  Unsigned(depth + 1, "OperationOpcode", Low16(Member(op, "Opcode")));
  Unsigned(depth + 1, "OperationOparg", IsInteger(oparg) ? Low16(oparg) : 0);
  Text(depth + 1, "OperationOpargString1", first);
  Text(depth + 1, "OperationOpargString2", second);
  Close(depth, "ActorOperationData");
}

// A JSON member name and the XML tag its string prints under.
struct Key {
  const char* key;
  const char* tag;
};

// The children of the kinds `types` (billboards: "Billboard", avatar pieces: "AvatarPiece"):
// Actor<Kind>s holding Actor<Kind>Data with the ID, the strings and the transform.
void Children(int depth, const OZM::Value& children, std::initializer_list<int> types, const std::string& kind,
              std::initializer_list<Key> strings) {
  const std::string list = "Actor" + kind + "s", data = "Actor" + kind + "Data",
                    element = "Actor" + kind + "GraphicElementData";
  Open(depth, list.c_str());
  // Children whose ElementType is not an integer, or not in `types`, are skipped, so one children
  // array can be passed once per kind.
  for (unsigned i = 0; children.isArray() && i < children.size(); ++i) {
    const OZM::Value& child = children[i];
    const OZM::Value& type = Member(child, "ElementType");
    if (!IsInteger(type) || std::find(types.begin(), types.end(), scenejson::Int(type)) == types.end()) continue;
    Open(depth + 1, data.c_str());
    // The ID comes first, then the strings in the order of `strings`, then the transform with the
    // kind as its tag prefix.
    Unsigned(depth + 2, kind + "ID", Low16(Member(child, "ID")));
    for (const Key& k : strings) Text(depth + 2, k.tag, String(Member(child, k.key)));
    Open(depth + 2, element.c_str());
    Transform(depth + 3, kind, child);
    Close(depth + 2, element.c_str());
    Close(depth + 1, data.c_str());
  }
  Close(depth, list.c_str());
}

void Cel(int depth, const OZM::Value& cel) {
  // Operations print in document order before the children, and the same children array is then
  // split by type.
  Open(depth, "ActorSpriteCelData");
  Text(depth + 1, "SpriteCelLabel", String(Member(cel, "Label")));
  Unsigned(depth + 1, "SpriteCelID", Low16(Member(cel, "ID")));
  Unsigned(depth + 1, "SpriteCelDuration", Low16(Member(cel, "Duration")));
  const OZM::Value& ops = Member(cel, "Operations");
  Open(depth + 1, "ActorOperations");
  for (unsigned i = 0; ops.isArray() && i < ops.size(); ++i) Operation(depth + 2, ops[i]);
  Close(depth + 1, "ActorOperations");
  const OZM::Value& children = Member(cel, "Children");
  // Type 0 children print as billboards and types 4 and 5 as avatar pieces; children of any other
  // type print nowhere.
  Children(depth + 1, children, {0, 0}, "Billboard", {{"URL", "BillboardURL"}});
  Children(depth + 1, children, {4, 5}, "AvatarPiece",
           {{"Component", "AvatarPieceComponent"}, {"Variation", "AvatarPieceVariation"}});
  Close(depth, "ActorSpriteCelData");
}

}  // namespace

// The XML is framed by start and end marker lines naming the dataset. The actor's own transform
// comes first, then one ActorSpriteCelData for each Animation entry.
void actorDsetDump(const Glib::ustring& name, OZM::CJSonFile& file) {
  const OZM::Value& root = file.mRoot;
  printf("----- Start dataset file \"%s\" here -----\n", name.c_str());
  puts("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
  puts("<!DOCTYPE ActorData SYSTEM \"actor.dtd\">\n");
  puts("<ActorData>");
  puts("\t<contentVersion>1.0</contentVersion>");
  Open(1, "ActorGraphicElementData");
  Transform(2, "Actor", root);
  Close(1, "ActorGraphicElementData");
  Open(1, "ActorSpriteCels");
  const OZM::Value& animation = Member(root, "Animation");
  for (unsigned i = 0; animation.isArray() && i < animation.size(); ++i) Cel(2, animation[i]);
  Close(1, "ActorSpriteCels");
  puts("</ActorData>");
  printf("----- End dataset file \"%s\" here -----\n", name.c_str());
  // Flushed so the whole dump is written out before the call returns.
  fflush(stdout);
}
