// Random field sizes and SetField calls (values from the input or from the pack itself):
// the pack must stay consistent and within its cap.
//
// Input: the field count, each field's size (2 bytes), then calls: index, mode, length (2
// bytes) and, for a caller's value, its bytes (a text: up to its zero byte).
// With PX_LOGDATAPACK_SEEDS naming a folder, the target writes there one input per record kind
// instead: the fields its class declares, then the calls that set the values it packs.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <SparvoJSON/LogDataPack.h>
#include <SparvoJSON/LogDataSparvo.h>
#include <SparvoJSON/LogDataTimeSync.h>

namespace {
uint32_t Take(const uint8_t*& data, size_t& size, unsigned bytes) {
  uint32_t v = 0;
  for (unsigned i = 0; i < bytes && size > 0; ++i, ++data, --size) v |= static_cast<uint32_t>(*data) << (8 * i);
  return v;
}

void Check(const CLogDataPack& pack) {
  uint32_t total = 0;
  for (uint32_t i = 0; i < pack.GetFieldCount(); ++i) {
    if (pack.GetField(i) != pack.GetData() + total || pack.GetFieldSize(i) == 0) abort();
    total += pack.GetFieldSize(i);
  }
  if (total != pack.GetSize() || total > CLogDataPack::kMaxSize) abort();
}

// A field its class declares empty and sets from a text: one zero byte, at its end.
bool TextLike(const unsigned char* bytes, uint32_t size) {
  return bytes[size - 1] == 0 && memchr(bytes, 0, size - 1) == nullptr;
}

// The input that rebuilds a record's pack the way its class built it: texts declared empty,
// the header declared short, then every field set.
std::string SeedOf(const CLogData& record) {
  const CLogDataPack& pack = *record.GetPack();
  std::string seed(1, static_cast<char>(pack.GetFieldCount()));
  for (uint32_t i = 0; i < pack.GetFieldCount(); ++i) {
    const uint32_t size = pack.GetFieldSize(i);
    const uint32_t declared = i == 0 ? 6 : TextLike(pack.GetField(i), size) ? 0 : size;
    seed += static_cast<char>(declared & 0xFF);
    seed += static_cast<char>(declared >> 8);
  }
  for (uint32_t i = 0; i < pack.GetFieldCount(); ++i) {
    const uint32_t size = pack.GetFieldSize(i);
    const uint32_t length = i != 0 && TextLike(pack.GetField(i), size) ? 0 : size;
    std::string bytes(reinterpret_cast<const char*>(pack.GetField(i)), size);
    if (i == 0) bytes.replace(0, 4, "\x0D\x0C\x0B\x0A");  // a fixed time stamp
    seed += static_cast<char>(i);
    seed += '\0';
    seed += static_cast<char>(length & 0xFF);
    seed += static_cast<char>(length >> 8);
    seed += bytes;
  }
  return seed;
}

void WriteSeeds(const char* folder) {
  using namespace LogData::Sparvo;
  std::vector<std::unique_ptr<CLogData>> records;
  records.emplace_back(new CTimeSync(1262304000, CTimeSync::kResetCodeClockDefault));
  records.emplace_back(new CNewUser(3));
  records.emplace_back(new CUserLogIn());
  records.emplace_back(new CUserLogOut(CUserLogOut::kCauseNormalLogOut));
  records.emplace_back(new CTitleStart(7, "PUZZLE GAME", "en-us", 1));
  records.emplace_back(new CActivityStart("COLORS", nullptr, "MATCH"));
  records.emplace_back(new CActivityExit(-1, 1));
  records.emplace_back(new CRewardEarned(3, 1));
  records.emplace_back(new CCorrectAnswerTimed(4, "ORANGE", "ORANGE", 1500));
  records.emplace_back(new CWrongAnswerTimed(5, "PEAR", "APPLE", 900));
  records.emplace_back(new CDebugInfo(0, "Product Id = 42; Part Number = P1; Pkg Version = 1.0"));
  records.emplace_back(new CCriticalError(std::string(300, 'a').c_str()));  // the long header
  records.emplace_back(new CCyoExit("", "done"));
  for (const auto& record : records) {
    const std::string path = std::string(folder) + "/type-" + std::to_string(record->GetType());
    FILE* file = fopen(path.c_str(), "wb");  // px-os-ok: a folder on the host, named by the caller
    const std::string seed = SeedOf(*record);
    if (file == nullptr || fwrite(seed.data(), 1, seed.size(), file) != seed.size()) abort();
    fclose(file);
  }
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* folder = getenv("PX_LOGDATAPACK_SEEDS");
  if (folder == nullptr) return 0;
  WriteSeeds(folder);
  exit(0);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  unsigned long count = Take(data, size, 1) % 8;
  std::vector<unsigned long> sizes;
  for (unsigned long i = 0; i < count; ++i) sizes.push_back(Take(data, size, 2));
  CLogDataPack pack(count, sizes.empty() ? nullptr : sizes.data());
  Check(pack);
  while (size >= 4) {
    unsigned long index = Take(data, size, 1) % 9;
    unsigned mode = Take(data, size, 1);
    unsigned long length = Take(data, size, 2) % 512;
    const void* source = data;
    if ((mode & 1) != 0 && pack.GetSize() > 0) {
      // A value from inside the pack: read no further than the pack's end, whatever the length.
      source = pack.GetData() + (mode >> 1) % pack.GetSize();
    } else {
      // A caller's value lies within what it passes, and its text ends.
      if (size == 0) break;
      if (length > size) length = size;
      if (length == 0 && std::find(data, data + size, 0) == data + size) length = 1;
    }
    pack.SetField(index, source, length);
    if (source == data) {
      // The value's bytes are used up.
      const size_t used = length != 0 ? length : static_cast<size_t>(std::find(data, data + size, 0) - data) + 1;
      data += used;
      size -= used;
    }
    Check(pack);
    CLogDataPack copy(pack);
    Check(copy);
  }
  return 0;
}
