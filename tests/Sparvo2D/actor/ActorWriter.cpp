// The two forms of an actor description.
#include "actor/ActorWriter.h"

#include <cmath>
#include <sstream>

namespace dsettest {

namespace {

// Reals always with a decimal point, as the loader expects them.
std::string Real(double v) {
  // Fixed notation with 10 digits always prints a point and never an exponent: 1 becomes
  // "1.0000000000".
  std::ostringstream out;
  out.precision(10);
  out << std::fixed << v;
  return out.str();
}

// Element members without braces, shared by the actor, billboards and pieces; colour channels go
// out as plain integers, not reals.
std::string Transform(const ActorDesc::Element& e) {
  std::ostringstream j;
  j << "\"Position\": [" << Real(e.pos[0]) << ", " << Real(e.pos[1]) << ", " << Real(e.pos[2])
    << "], \"Rotation\": " << Real(e.rotation) << ", \"Scale\": [" << Real(e.scale[0]) << ", " << Real(e.scale[1])
    << "], \"Reg\": [" << Real(e.reg[0]) << ", " << Real(e.reg[1]) << "], \"Color\": [" << e.color[0] << ", "
    << e.color[1] << ", " << e.color[2] << ", " << e.color[3] << "]";
  return j.str();
}

// 16.16 fixed point, truncated toward zero: 1.5 gives 98304 and -0.5 gives -32768; magnitudes of
// 32768 or more do not fit in int32_t.
int32_t Fixed(double v) { return static_cast<int32_t>(std::trunc(v * 65536)); }

// A 36-byte element: position at +0, +4, +8, rotation at +12, scale at +16 and +20, registration
// at +24 and +28, then four colour bytes at +32 to +35.
void Element(DsetWriter& w, uint32_t at, const ActorDesc::Element& e) {
  for (int i = 0; i < 3; ++i) w.Fixed(at + 4 * i, Fixed(e.pos[i]));
  w.Fixed(at + 12, Fixed(e.rotation));
  w.Fixed(at + 16, Fixed(e.scale[0]));
  w.Fixed(at + 20, Fixed(e.scale[1]));
  w.Fixed(at + 24, Fixed(e.reg[0]));
  w.Fixed(at + 28, Fixed(e.reg[1]));
  // Casting to uint8_t keeps only the low 8 bits of a channel, so 256 would be written as 0.
  for (int i = 0; i < 4; ++i) w.bytes[at + 32 + i] = static_cast<uint8_t>(e.color[i]);
}

// A cel's duration, operations and children, without the braces.
std::string CelBody(const ActorDesc::Cel& cel) {
  // Billboards come first with ElementType 0, then pieces with ElementType 4; the one first flag
  // spans both loops so the commas stay right when either list is empty.
  std::ostringstream j;
  j << "\"Duration\": " << cel.duration << ", \"Operations\": [";
  for (size_t o = 0; o < cel.ops.size(); ++o)
    j << (o ? ", " : "") << "{\"Opcode\": " << cel.ops[o].opcode << ", \"Oparg\": " << cel.ops[o].argument << "}";
  j << "], \"Children\": [";
  bool first = true;
  for (const auto& b : cel.billboards) {
    j << (first ? "" : ", ") << "{\"ElementType\": 0, \"ID\": " << b.id << ", \"URL\": \"" << b.url << "\", "
      << Transform(b.element) << "}";
    first = false;
  }
  for (const auto& p : cel.pieces) {
    j << (first ? "" : ", ") << "{\"ElementType\": 4, \"ID\": " << p.id << ", \"Component\": \"" << p.component
      << "\", \"Variation\": \"" << p.variation << "\", " << Transform(p.element) << "}";
    first = false;
  }
  j << "]";
  return j.str();
}

}  // namespace

// Only the position is set; rotation, scale, registration and colour keep the defaults in
// ActorDesc::Element.
ActorDesc::Element At(double x, double y, double z) {
  ActorDesc::Element e;
  e.pos[0] = x;
  e.pos[1] = y;
  e.pos[2] = z;
  return e;
}

// The Label member is written only for a non-empty label, so an empty label leaves the cel
// unlabelled in the document.
std::string ActorJson(const ActorDesc& actor) {
  std::ostringstream j;
  j << "{" << Transform(actor.actor) << ", \"Animation\": [";
  for (size_t c = 0; c < actor.cels.size(); ++c) {
    const ActorDesc::Cel& cel = actor.cels[c];
    j << (c ? ", " : "") << "{\"ID\": " << cel.id << ", ";
    if (!cel.label.empty()) j << "\"Label\": \"" << cel.label << "\", ";
    j << CelBody(cel) << "}";
  }
  j << "]}\n";
  return j.str();
}

// Each cel becomes an ElementType 2 child with its ID and body; the label has no place in this
// form.
std::string CelsJson(const ActorDesc& actor) {
  std::ostringstream j;
  j << "[";
  for (size_t c = 0; c < actor.cels.size(); ++c)
    j << (c ? ", " : "") << "{\"ElementType\": 2, \"ID\": " << actor.cels[c].id << ", " << CelBody(actor.cels[c])
      << "}";
  j << "]\n";
  return j.str();
}

// The root is 44 bytes: the actor element at 0 to 35, the cel count at 36 and a link at 40 to a
// block of 32-byte cels.
DsetWriter ActorDset(const ActorDesc& actor) {
  DsetWriter w;
  const uint32_t root = w.Record(44);
  w.Root(root);
  Element(w, root, actor.actor);
  w.U32(root + 36, static_cast<uint32_t>(actor.cels.size()));
  const uint32_t cels = w.Record(32 * static_cast<uint32_t>(actor.cels.size()));
  // A link is written only for a non-empty array, here and for ops, billboards and pieces, so an
  // empty array leaves its link field untouched while its count reads 0.
  if (!actor.cels.empty()) w.Link(root + 40, cels);
  for (size_t c = 0; c < actor.cels.size(); ++c) {
    const ActorDesc::Cel& cel = actor.cels[c];
    const uint32_t at = cels + 32 * static_cast<uint32_t>(c);
    // Cel layout: label string link at 0, duration at 6, op count and link at 8 and 12, billboards
    // at 16 and 20, pieces at 24 and 28.
    w.LinkString(at, cel.label);
    // Only 16 bits are stored, so a duration of 70000 would read back as 4464.
    w.U16(at + 6, static_cast<uint16_t>(cel.duration));
    w.U32(at + 8, static_cast<uint32_t>(cel.ops.size()));
    const uint32_t ops = w.Record(12 * static_cast<uint32_t>(cel.ops.size()));
    if (!cel.ops.empty()) w.Link(at + 12, ops);
    // Each op takes 12 bytes, with the opcode at +0 and the argument at +2.
    for (size_t o = 0; o < cel.ops.size(); ++o) {
      w.U16(ops + 12 * o, static_cast<uint16_t>(cel.ops[o].opcode));
      w.U16(ops + 12 * o + 2, static_cast<uint16_t>(cel.ops[o].argument));
    }
    w.U32(at + 16, static_cast<uint32_t>(cel.billboards.size()));
    const uint32_t boards = w.Record(44 * static_cast<uint32_t>(cel.billboards.size()));
    if (!cel.billboards.empty()) w.Link(at + 20, boards);
    for (size_t b = 0; b < cel.billboards.size(); ++b) {
      // A 44-byte billboard: id at 0, URL link at 4 and the 36-byte element at 8.
      const uint32_t bat = boards + 44 * static_cast<uint32_t>(b);
      w.U16(bat, static_cast<uint16_t>(cel.billboards[b].id));
      w.LinkString(bat + 4, cel.billboards[b].url);
      Element(w, bat + 8, cel.billboards[b].element);
    }
    w.U32(at + 24, static_cast<uint32_t>(cel.pieces.size()));
    const uint32_t pieces = w.Record(48 * static_cast<uint32_t>(cel.pieces.size()));
    if (!cel.pieces.empty()) w.Link(at + 28, pieces);
    for (size_t p = 0; p < cel.pieces.size(); ++p) {
      // A 48-byte piece: id at 0, component and variation links at 4 and 8, and the element at 12.
      const uint32_t pat = pieces + 48 * static_cast<uint32_t>(p);
      w.U16(pat, static_cast<uint16_t>(cel.pieces[p].id));
      w.LinkString(pat + 4, cel.pieces[p].component);
      w.LinkString(pat + 8, cel.pieces[p].variation);
      Element(w, pat + 12, cel.pieces[p].element);
    }
  }
  return w;
}

}  // namespace dsettest
