// Test-side dataset writer and the costume description's two forms.
#include "scene/DsetWriter.h"

#include <sstream>

#include "DeviceRootEnvironment.h"

namespace dsettest {

// Starts with 12 zero bytes for the header, so the first record begins at offset 12.
DsetWriter::DsetWriter() : bytes(12, 0) {}

// Pads to a multiple of 4 before reserving, so every record starts aligned: with 27 bytes written,
// the record starts at 28; the new bytes are zero.
uint32_t DsetWriter::Record(uint32_t size) {
  while (bytes.size() % 4) bytes.push_back(0);
  const uint32_t at = static_cast<uint32_t>(bytes.size());
  bytes.resize(bytes.size() + size, 0);
  return at;
}

// Writes little-endian; at() throws std::out_of_range instead of writing past the buffer.
void DsetWriter::U16(uint32_t at, uint16_t v) {
  bytes.at(at) = v & 0xFF;
  bytes.at(at + 1) = v >> 8;
}

void DsetWriter::U32(uint32_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes.at(at + i) = (v >> (8 * i)) & 0xFF;
}

// Also records the field's offset, so that Write lists it in the relocation file.
void DsetWriter::Link(uint32_t at, uint32_t target) {
  U32(at, target);
  links.push_back(at);
}

// Reserves one byte more than the text; Record zero-fills, so that byte is the terminating NUL.
uint32_t DsetWriter::String(const std::string& s) {
  const uint32_t at = Record(static_cast<uint32_t>(s.size() + 1));
  for (size_t i = 0; i < s.size(); ++i) bytes[at + i] = static_cast<uint8_t>(s[i]);
  return at;
}

// Writes the blob and, beside it, the relocation list as 4-byte little-endian offsets; for
// example, links 16 and 20 give 8 bytes. Returns the blob's path for LoadDset.
std::string DsetWriter::Write(const std::string& stem) const {
  pxtest::WriteFile(stem + ".dsetBin", std::string(bytes.begin(), bytes.end()));
  std::string list;
  for (uint32_t at : links)
    for (int i = 0; i < 4; ++i) list.push_back(static_cast<char>((at >> (8 * i)) & 0xFF));
  pxtest::WriteFile(stem + ".relinkBin", list);
  return stem + ".dsetBin";
}

// Builds the JSON form by hand in the same nesting as CostumeDset: audio entries, then levels with
// their components and each component's variations.
std::string CostumeJson(const CostumeDesc& costume) {
  std::ostringstream j;
  j << "{\"AudioList\": [";
  // The separator is written before every element but the first, giving ", " between elements.
  for (size_t i = 0; i < costume.audio.size(); ++i)
    j << (i ? ", " : "") << "{\"Name\": \"" << costume.audio[i].name << "\", \"URI\": \"" << costume.audio[i].uri
      << "\"}";
  j << "], \"LODList\": [";
  for (size_t l = 0; l < costume.levels.size(); ++l) {
    const auto& level = costume.levels[l];
    j << (l ? ", " : "") << "{\"Size\": " << level.size << ", \"TextureURI\": \"" << level.texture
      << "\", \"ComponentList\": [";
    for (size_t c = 0; c < level.components.size(); ++c) {
      const auto& component = level.components[c];
      j << (c ? ", " : "") << "{\"Name\": \"" << component.name << "\", \"Variation\": [";
      for (size_t v = 0; v < component.variations.size(); ++v) {
        const auto& var = component.variations[v];
        j << (v ? ", " : "") << "{\"Name\": \"" << var.name << "\", \"Rect\": [" << var.rect[0] << ", " << var.rect[1]
          << ", " << var.rect[2] << ", " << var.rect[3] << "], \"RegPoint\": [" << var.reg[0] << ", " << var.reg[1]
          << "]}";
      }
      j << "]}";
    }
    j << "]}";
  }
  j << "]}\n";
  return j.str();
}

DsetWriter CostumeDset(const CostumeDesc& costume) {
  DsetWriter w;
  // Root record: level count, link to levels, audio count and link to audio, four bytes each.
  const uint32_t root = w.Record(16);
  w.Root(root);
  // Both tables are reserved before any child record, so each is one contiguous block of 16-byte
  // level entries and 8-byte audio entries.
  const uint32_t levels = w.Record(16 * static_cast<uint32_t>(costume.levels.size()));
  const uint32_t audio = w.Record(8 * static_cast<uint32_t>(costume.audio.size()));
  w.U32(root, static_cast<uint32_t>(costume.levels.size()));
  // An empty list gets no link and keeps the zero that Record wrote.
  if (!costume.levels.empty()) w.Link(root + 4, levels);
  w.U32(root + 8, static_cast<uint32_t>(costume.audio.size()));
  if (!costume.audio.empty()) w.Link(root + 12, audio);
  for (size_t i = 0; i < costume.audio.size(); ++i) {
    w.LinkString(audio + 8 * i, costume.audio[i].name);
    w.LinkString(audio + 8 * i + 4, costume.audio[i].uri);
  }
  for (size_t l = 0; l < costume.levels.size(); ++l) {
    const auto& level = costume.levels[l];
    const uint32_t at = levels + 16 * static_cast<uint32_t>(l);
    // Level entry: size as u16, component count at 4, component link at 8 and texture string link
    // at 12.
    w.U16(at, static_cast<uint16_t>(level.size));
    w.U32(at + 4, static_cast<uint32_t>(level.components.size()));
    const uint32_t components = w.Record(12 * static_cast<uint32_t>(level.components.size()));
    if (!level.components.empty()) w.Link(at + 8, components);
    w.LinkString(at + 12, level.texture);
    for (size_t c = 0; c < level.components.size(); ++c) {
      const auto& component = level.components[c];
      // Component entry, 12 bytes: name link, variation count and variation link.
      const uint32_t cat = components + 12 * static_cast<uint32_t>(c);
      w.LinkString(cat, component.name);
      w.U32(cat + 4, static_cast<uint32_t>(component.variations.size()));
      const uint32_t variations = w.Record(28 * static_cast<uint32_t>(component.variations.size()));
      if (!component.variations.empty()) w.Link(cat + 8, variations);
      for (size_t v = 0; v < component.variations.size(); ++v) {
        const auto& var = component.variations[v];
        // Variation entry, 28 bytes: name link, four rect values, then two registration values.
        const uint32_t vat = variations + 28 * static_cast<uint32_t>(v);
        w.LinkString(vat, var.name);
        // Scales whole units by 65536 into 16.16; for example, 2 becomes 0x20000.
        for (int k = 0; k < 4; ++k) w.Fixed(vat + 4 + 4 * k, var.rect[k] * 65536);
        for (int k = 0; k < 2; ++k) w.Fixed(vat + 20 + 4 * k, var.reg[k] * 65536);
      }
    }
  }
  return w;
}

}  // namespace dsettest
