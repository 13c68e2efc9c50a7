// Test-side dataset writer: lays out records in a blob, remembers which fields are links,
// and writes the ".dsetBin" / ".relinkBin" pair under the device root. Records are placed
// in the order they are made, each at a multiple of 4 bytes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace dsettest {

class DsetWriter {
 public:
  DsetWriter();  // the 12-byte header: 8 bytes of zeros and the root link

  uint32_t Record(uint32_t bytes);  // zeroed; returns its offset
  void U16(uint32_t at, uint16_t v);
  void U32(uint32_t at, uint32_t v);
  void Fixed(uint32_t at, int32_t raw) { U32(at, static_cast<uint32_t>(raw)); }
  void Link(uint32_t at, uint32_t target);  // a field listed in the relocation list
  uint32_t String(const std::string& s);    // with its NUL
  void LinkString(uint32_t at, const std::string& s) { Link(at, String(s)); }
  void Root(uint32_t target) { Link(8, target); }

  // Writes "<stem>.dsetBin" and "<stem>.relinkBin" (logical paths); returns the blob's path.
  std::string Write(const std::string& stem) const;

  std::vector<uint8_t> bytes;
  std::vector<uint32_t> links;  // in the order they were made
};

// A costume as tests describe it; the same description gives the JSON file and the dataset.
struct CostumeDesc {
  struct Variation {
    std::string name;
    int rect[4];  // left, top, right, bottom in pixels
    int reg[2];
  };
  struct Component {
    std::string name;
    std::vector<Variation> variations;
  };
  struct Level {
    int size;
    std::string texture;  // relative to the costume's folder
    std::vector<Component> components;
  };
  struct Audio {
    std::string name, uri;
  };
  std::vector<Audio> audio;
  std::vector<Level> levels;
};

std::string CostumeJson(const CostumeDesc& costume);
// The dataset form: pixel values stored as 16.16.
DsetWriter CostumeDset(const CostumeDesc& costume);

}  // namespace dsettest
