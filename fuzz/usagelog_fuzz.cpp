// A player's usage log as the log-in check meets it: whole records made by the record classes
// from the input, then either a torn last append or one damaged byte; the slot is selected
// (the check) and a record appended. The check may only cut: a torn append's bytes, or the
// damaged record itself when it is the last one. Every whole record before the damage, and
// after it, is kept; an append either lands whole at the end or, where the damage would hide
// it, is not made.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <SparvoJSON/LogDataSparvo.h>
#include <SparvoJSON/LogDataTimeSync.h>
#include <SparvoJSON/LogFile.h>

namespace {
std::string gRoot;
std::string gHeader;  // of a fresh log, as the log object writes it
const char kLog[] = "/PX/Bulk/Data/Uploads/0/profile.log";

void RemoveRoot() {
  CLogFile::Destroy();
  std::error_code ignored;
  std::filesystem::remove_all(gRoot, ignored);
}

// A broken promise stops the run, the device root removed first.
void Check(bool kept, const char* what) {
  if (kept) return;
  fprintf(stderr, "usage log: %s\n", what);
  RemoveRoot();
  abort();
}

std::string Read(const char* logical) {
  std::string bytes;
  FILE* file = fopen((gRoot + logical).c_str(), "rb");  // px-os-ok: the fuzzer's own scratch root
  if (file == nullptr) abort();
  char chunk[4096];
  size_t n;
  while ((n = fread(chunk, 1, sizeof(chunk), file)) > 0) bytes.append(chunk, n);
  fclose(file);
  return bytes;
}

void Write(const char* logical, const std::string& bytes) {
  FILE* file = fopen((gRoot + logical).c_str(), "wb");  // px-os-ok
  if (file == nullptr || fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) abort();
  fclose(file);
}

std::string Bytes(const CLogData& record) {
  const CLogDataPack* pack = record.GetPack();
  return std::string(reinterpret_cast<const char*>(pack->GetData()), pack->GetSize());
}

// Takes input bytes; zeros once it runs out.
struct Input {
  const uint8_t* data;
  size_t size;
  uint32_t Take(unsigned bytes) {
    uint32_t v = 0;
    for (unsigned i = 0; i < bytes; ++i) {
      if (size > 0) v |= static_cast<uint32_t>(*data++) << (8 * i), --size;
    }
    return v;
  }
  // A text of up to 510 bytes (so that the long header form is met); it ends at a zero byte.
  std::string Text() {
    std::string text;
    for (uint32_t n = Take(1) * 2; n > 0 && size > 0; --n) text += static_cast<char>(Take(1));
    return text;
  }
};

std::unique_ptr<CLogData> MakeRecord(Input& in) {
  using namespace LogData::Sparvo;
  switch (in.Take(1) % 10) {
    case 0: return std::unique_ptr<CLogData>(new CUserLogIn());
    case 1: return std::unique_ptr<CLogData>(new CUserLogOut(static_cast<unsigned char>(in.Take(1))));
    case 2: return std::unique_ptr<CLogData>(new CHelpRequest(in.Text().c_str()));
    case 3: {
      const uint32_t number = in.Take(4);
      const std::string a = in.Text(), b = in.Text();
      return std::unique_ptr<CLogData>(new CTitleStart(number, a.c_str(), b.c_str(), in.Take(1)));
    }
    case 4: return std::unique_ptr<CLogData>(new CActivityExit(static_cast<int32_t>(in.Take(4)), in.Take(1)));
    case 5: return std::unique_ptr<CLogData>(new CRewardEarned(in.Take(2), in.Take(2)));
    case 6: {
      const uint32_t code = in.Take(2);
      return std::unique_ptr<CLogData>(new CDebugInfo(code, in.Text().c_str()));
    }
    case 7: {
      const uint32_t number = in.Take(4);
      const std::string a = in.Text(), b = in.Text();
      return std::unique_ptr<CLogData>(new CCorrectAnswerTimed(number, a.c_str(), b.c_str(), in.Take(4)));
    }
    case 8: return std::unique_ptr<CLogData>(new CTimeSync(in.Take(4), CTimeSync::kResetCodeNormal));
    default: {
      const std::string a = in.Text(), b = in.Text();
      return std::unique_ptr<CLogData>(new CCyoStart(a.c_str(), b.c_str()));
    }
  }
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char pattern[] = "/tmp/pxlog.XXXXXX";
  if (mkdtemp(pattern) == nullptr) abort();
  gRoot = pattern;
  atexit(RemoveRoot);
  setenv("PX_DEVICE_ROOT", pattern, 1);
  setenv("PX_DEBUG_QUIET", "1", 1);
  for (const char* dir : {"/PX", "/PX/Bulk", "/PX/Bulk/Data", "/PX/Bulk/Data/Uploads", "/PX/Bulk/Data/Uploads/0",
                          "/PX/Bulk/Data/Uploads/1", "/PX/Bulk/Data/Uploads/2"}) {
    mkdir((gRoot + dir).c_str(), 0755);  // px-os-ok
  }
  CLogFile::Instance();
  CLogFile::Destroy();
  gHeader = Read(kLog);
  Check(gHeader.size() == 104, "a fresh log has its header alone");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in{data, size};
  const bool torn = (in.Take(1) & 1) == 0;
  const uint32_t where = in.Take(2);
  const char value = static_cast<char>(in.Take(1));

  std::string log = gHeader;
  std::vector<size_t> starts;  // of each record
  while (in.size > 0 && starts.size() < 200) {
    std::unique_ptr<CLogData> record = MakeRecord(in);
    if (record->GetPack() == nullptr) continue;
    starts.push_back(log.size());
    log += Bytes(*record);
  }
  if (starts.empty()) return 0;
  const size_t lastStart = starts.back();
  size_t damaged = starts.size();  // the record the damage is in
  if (torn) {
    const size_t length = log.size() - lastStart;
    if (length < 2) return 0;
    log.resize(lastStart + 1 + where % (length - 1));
  } else {
    const size_t at = 104 + where % (log.size() - 104);
    if (log[at] == value) return 0;
    log[at] = value;
    damaged = 0;
    while (damaged + 1 < starts.size() && starts[damaged + 1] <= at) ++damaged;
  }
  Write(kLog, log);

  CLogFile::Destroy();
  CLogFile::Instance()->SetCurrentProfile(kPlayerID_0);
  const std::string checked = Read(kLog);
  Check(checked.size() <= log.size() && log.compare(0, checked.size(), checked) == 0, "the check only cuts");
  // Torn: the whole records before it stay. Damaged: nothing is cut, unless the damaged record
  // is the last one, which may read as a torn append; the records before it stay.
  Check(!torn || checked.size() >= lastStart, "a whole record before a torn append was cut");
  Check(torn || damaged + 1 == starts.size() || checked.size() == log.size(),
        "bytes were cut although a whole record follows the damage");
  Check(torn || checked.size() >= starts[damaged], "a whole record before the damage was cut");

  LogData::Sparvo::CUserLogIn login;
  CLogFile::Instance()->Append(login);
  const std::string appended = Read(kLog);
  Check(appended == checked || appended == checked + Bytes(login), "an append is whole at the end, or not made");
  return 0;
}
