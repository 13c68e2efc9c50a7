// A player's usage log as the log-in check meets it: whole records made by the record classes
// from the input (their time stamps too), then one of five endings; the slot is selected (the
// check) and a record appended.
//   torn:    the last append torn at any byte: exactly its bytes are cut, the append follows.
//   damaged: one byte changed: the check only cuts, never a record before the damaged one,
//            and nothing when a whole record follows the damaged one; it skips no more than the
//            damaged record (with any records without a payload right after it); an append
//            lands whole at the end or, where the damage would hide it, is not made. Where the
//            changed byte is inside a record (its time stamp or payload: no length or type
//            changed), the lengths walked from the header stay in step with the records: the
//            check cuts nothing, after it they end exactly at the end of the log, and the append
//            is reached (unless the bytes would also read as whole records with a length byte of
//            the damaged record changed, or as a torn append and records appended behind it). A
//            changed length byte makes the damaged record as long as it then says.
//   writers: another writer dies in an append after this one looked, and this one appends R; a
//            writer dies again: the log reads as the whole records and R, and takes the next.
//   between: the log already holds [T1][R][T2] (a torn append, a whole record, a torn append):
//            the check only cuts, nothing before T1, and the next append follows (or is not
//            made, where what the check met would hide it).
//   damaged and torn: as damaged, with a torn last append after the records: the tear adds
//            its bytes to those that may be skipped; a byte changed inside a record still
//            leaves the lengths in step, so exactly the tear is cut, whatever its bytes read as.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <SparvoJSON/LogDataSparvo.h>
#include <SparvoJSON/LogDataTimeSync.h>
#include <SparvoJSON/LogFile.h>
#include "FuzzFiles.h"
#include "Plovix/Tessel/Host/CoreControl.h"

namespace {
std::string gHeader;  // of a fresh log, as the log object writes it
const char kLog[] = "/PX/Bulk/Data/Uploads/0/profile.log";

// A broken promise stops the run, the device root removed first.
void Check(bool kept, const char* what) {
  if (kept) return;
  fprintf(stderr, "usage log: %s\n", what);
  CLogFile::Destroy();
  fuzzfiles::RemoveRoot();
  abort();
}

std::string Read() {
  std::string bytes;
  FILE* file = pxos::Fopen(kLog, "rb");
  if (file == nullptr) abort();
  char chunk[4096];
  size_t n;
  while ((n = fread(chunk, 1, sizeof(chunk), file)) > 0) bytes.append(chunk, n);
  fclose(file);
  return bytes;
}

void Write(const std::string& bytes) {
  fuzzfiles::Put(kLog, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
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
  // A text of up to 255 bytes (a debug-info record with the longest takes the long header
  // form); it ends at a zero byte.
  std::string Text() {
    std::string text;
    for (uint32_t n = Take(1); n > 0 && size > 0; --n) text += static_cast<char>(Take(1));
    return text;
  }
};

std::unique_ptr<CLogData> MakeRecord(Input& in) {
  using namespace LogData::Sparvo;
  typedef std::unique_ptr<CLogData> Made;
  switch (in.Take(1) % 16) {
    case 0: return Made(new CUserLogIn());
    case 1: return Made(new CUserLogOut(static_cast<unsigned char>(in.Take(1))));
    case 2: return Made(new CHelpRequest(in.Text().c_str()));
    case 3: {
      const uint32_t number = in.Take(4);
      const std::string a = in.Text(), b = in.Text();
      return Made(new CTitleStart(number, a.c_str(), b.c_str(), static_cast<unsigned char>(in.Take(1))));
    }
    case 4: return Made(new CActivityExit(static_cast<int32_t>(in.Take(4)), static_cast<unsigned char>(in.Take(1))));
    case 5: return Made(new CRewardEarned(in.Take(2), in.Take(2)));
    case 6: {
      const uint32_t code = in.Take(2);
      return Made(new CDebugInfo(code, in.Text().c_str()));
    }
    case 7: {
      const uint32_t number = in.Take(4);
      const std::string a = in.Text(), b = in.Text();
      return Made(new CCorrectAnswerTimed(number, a.c_str(), b.c_str(), in.Take(4)));
    }
    case 8: return Made(new CTimeSync(in.Take(4), CTimeSync::kResetCodeNormal));
    case 9: return Made(new CNewUser(in.Take(4)));
    case 10: {
      const std::string a = in.Text(), b = in.Text(), c = in.Text();
      return Made(new CActivityStart(a.c_str(), b.c_str(), c.c_str()));
    }
    case 11: {
      const uint32_t number = in.Take(4);
      const std::string a = in.Text(), b = in.Text();
      return Made(new CWrongAnswer(number, a.c_str(), b.c_str()));
    }
    case 12: return Made(new CTitleExit(static_cast<unsigned char>(in.Take(1))));
    case 13: return Made(new CAchievementEarned(in.Take(2)));
    case 14: return Made(new CGameExit());
    default: {
      const std::string a = in.Text(), b = in.Text();
      return Made(new CCyoStart(a.c_str(), b.c_str()));
    }
  }
}

// Selects slot 0 on a fresh log object (the check); what the log then holds.
std::string Select() {
  CLogFile::Destroy();
  CLogFile::Instance()->SetCurrentProfile(kPlayerID_0);
  return Read();
}

// Appends a log-in record; whether it landed whole right behind `before`.
bool Appends(const std::string& before) {
  LogData::Sparvo::CUserLogIn login;
  CLogFile::Instance()->Append(login);
  return Read() == before + Bytes(login);
}

// The damaged bytes the check reported skipping.
unsigned long long Skipped() {
  const std::string said = Plovix::Tessel::Host::CapturedDebugText();
  unsigned long long total = 0, n = 0;
  size_t at = said.find(" damaged bytes at offset ");
  if (at != std::string::npos && sscanf(said.c_str() + said.rfind("Logging: ", at) + 9, "%llu", &n) == 1) total += n;
  at = said.find(" more damaged bytes ");
  if (at != std::string::npos && sscanf(said.c_str() + said.rfind("Logging: ", at) + 9, "%llu", &n) == 1) total += n;
  return total;
}

// Appends a log-in record; whether it landed whole right behind `before` or, where the check
// found damage that would hide it, was not made.
bool AppendsOrHalts(const std::string& before) {
  LogData::Sparvo::CUserLogIn login;
  CLogFile::Instance()->Append(login);
  const std::string after = Read();
  return after == before || after == before + Bytes(login);
}

// The size the record header at `at` gives its record; 0 when the header is not all there.
size_t Declared(const std::string& log, size_t at) {
  const unsigned char* head = reinterpret_cast<const unsigned char*>(log.data() + at);
  if (log.size() - at < 6 || (head[5] == 0xFF && log.size() - at < 10)) return 0;
  if (head[5] != 0xFF) return 6 + head[5];
  return 10 + (head[6] | head[7] << 8 | head[8] << 16 | static_cast<size_t>(head[9]) << 24);
}

// Where a reader that walks record lengths from the header stops: the end of the log when
// they reach it exactly.
size_t WalkLengths(const std::string& log) {
  size_t at = 104;
  for (size_t size; (size = Declared(log, at)) != 0 && size <= log.size() - at;) at += size;
  return at;
}

// Whether `log` would read as whole records (and a torn last append) with a length byte of the
// record at `start` changed: then the changed byte may as well have been that length, and the
// lengths were not surely in step. The log is left changed.
bool AlsoALengthChanged(const std::string& log, size_t start) {
  const size_t last = static_cast<unsigned char>(log[start + 5]) == 0xFF ? 9 : 5;
  for (size_t k = 5; k <= last; ++k) {
    for (int v = 0; v < 256; ++v) {
      std::string other = log;
      if (other[start + k] == static_cast<char>(v)) continue;
      other[start + k] = static_cast<char>(v);
      Write(other);
      Plovix::Tessel::Host::ClearCapturedDebug();
      Select();
      if (Plovix::Tessel::Host::CapturedDebugText().find("damaged") == std::string::npos) return true;
    }
  }
  return false;
}

// Whether `log` would also read as a torn append at `start` with whole records appended behind
// it (by a writer that did not look again), up to a torn last append: the record at `start`,
// cut short, is cut as a torn append, and the bytes after the cut read as whole records with a
// payload. The log is left changed.
bool AlsoATornAppendBehind(const std::string& log, size_t start) {
  const std::string before = log.substr(0, start);
  for (size_t p = start + 6; p < log.size(); ++p) {
    Write(before + log.substr(p));
    Plovix::Tessel::Host::ClearCapturedDebug();
    const size_t kept = Select().size();
    if (kept <= before.size() + 6 || Plovix::Tessel::Host::CapturedDebugText().find("damaged") != std::string::npos)
      continue;
    Write(log.substr(0, p));
    if (Select() == before) return true;
  }
  return false;
}

std::string Torn(const std::string& record, uint32_t where) {
  return record.substr(0, 1 + where % (record.size() - 1));
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzfiles::MakeRoot();
  for (const char* dir : {"/PX", "/PX/Bulk", "/PX/Bulk/Data", "/PX/Bulk/Data/Uploads", "/PX/Bulk/Data/Uploads/0",
                          "/PX/Bulk/Data/Uploads/1", "/PX/Bulk/Data/Uploads/2"}) {
    pxos::Mkdir(dir, 0755);
  }
  CLogFile::Instance();
  CLogFile::Destroy();
  gHeader = Read();
  Check(gHeader.size() == 104, "a fresh log has its header alone");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in{data, size};
  const uint32_t shape = in.Take(1) % 5;
  const uint32_t where = in.Take(2), where2 = in.Take(2);
  const char value = static_cast<char>(in.Take(1));

  // Whole records, each with a time stamp from the input.
  std::vector<std::unique_ptr<CLogData>> made;
  std::vector<std::string> records;
  while (in.size > 0 && records.size() < 200) {
    std::unique_ptr<CLogData> record = MakeRecord(in);
    if (record->GetPack() == nullptr) continue;
    std::string bytes = Bytes(*record);
    const uint32_t stamp = in.Take(4);
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(stamp >> (8 * i));
    records.push_back(bytes);
    made.push_back(std::move(record));
  }
  const size_t count = records.size();
  const size_t ending = shape == 2 || shape == 3 ? 3 : 1;  // records that make the ending
  if (count < ending + (shape == 4 ? 1 : 0)) return 0;
  std::string whole = gHeader;  // the records before the ending
  for (size_t i = 0; i + ending < count; ++i) whole += records[i];
  const std::string& last = records[count - 1];

  if (shape == 0) {
    Write(whole + Torn(last, where));
    Check(Select() == whole, "a torn last append was not cut exactly");
    Check(Appends(whole), "the append after a cut tear did not follow the whole records");
  } else if (shape == 1 || shape == 4) {
    // One byte changed in a whole record; with shape 4, a torn last append after them.
    const std::string body = shape == 1 ? whole + last : whole;
    const std::string tail = shape == 1 ? std::string() : Torn(last, where2);
    const size_t at = 104 + where % (body.size() - 104);
    if (body[at] == value) return 0;
    std::string damaged = body;
    damaged[at] = value;
    size_t start = 104, i = 0;  // of the damaged record, and its index
    while (start + records[i].size() <= at) start += records[i++].size();
    // Records without a payload right after it may be taken as damage too: six bytes are too
    // easily read out of damage.
    size_t bound = records[i].size();
    for (size_t j = i + 1; j < count && start + bound < body.size() && records[j].size() == 6; ++j) bound += 6;
    // A changed time stamp or payload byte leaves every length and type as it was.
    const size_t header = static_cast<unsigned char>(records[i][5]) == 0xFF ? 10 : 6;
    const bool inStep = at - start < 4 || at - start >= header;
    // A changed length makes a walk of the lengths take the damaged record as that long: the
    // bytes it then spans read as the damaged record, and may be skipped as such.
    if (at - start >= 5 && at - start < header) {
      const size_t spans =
          Declared(damaged, start) < body.size() - start ? Declared(damaged, start) : body.size() - start;
      if (spans > bound) bound = spans;
    }
    bound += tail.size();
    const std::string log = damaged + tail;
    Write(log);
    Plovix::Tessel::Host::ClearCapturedDebug();
    const std::string checked = Select();
    Check(log.compare(0, checked.size(), checked) == 0, "the check only cuts");
    Check(checked.size() >= start, "a whole record before the damage was cut");
    Check(shape == 4 || start + records[i].size() == body.size() || checked == log,
          "bytes were cut although a whole record follows the damage");
    Check(Skipped() <= bound, "more than the damaged record and the tear were skipped");
    if (inStep) {
      // The same bytes may be those of a log whose changed byte was the damaged record's length,
      // or of a torn append with records appended behind it: nothing tells them apart, and such
      // records are kept.
      if (checked != damaged && (AlsoALengthChanged(log, start) || AlsoATornAppendBehind(log, start))) return 0;
      Check(checked == damaged, "the lengths walked in step, and the check did not cut exactly the tear");
      Check(WalkLengths(checked) == checked.size(), "the lengths walked in step do not reach the end after the check");
      Check(Appends(checked), "an append after damage that left the lengths in step was not made");
      Check(WalkLengths(Read()) == Read().size(), "the lengths walked in step do not reach the append");
    } else {
      Check(AppendsOrHalts(checked), "an append is whole at the end, or not made");
    }
  } else if (shape == 2) {
    // This writer looks at the log, another one dies in an append, this one appends R.
    Write(whole);
    Select();
    Write(whole + Torn(records[count - 3], where));
    CLogFile::Instance()->Append(*made[count - 2]);
    const std::string withR = whole + Bytes(*made[count - 2]);
    Check(Read() == withR, "an append followed another writer's torn append");
    Write(withR + Torn(last, where2));
    Check(Select() == withR, "the torn append after R was not cut exactly");
    Check(Appends(withR), "the append after R did not follow it");
  } else {
    const std::string withR = whole + Torn(records[count - 3], where) + records[count - 2];
    const std::string log = withR + Torn(last, where2);
    Write(log);
    // R is kept in the tests where it can be told apart; here T1 and R's start may also read
    // as one whole record, or T1 as a torn append that R's bytes agree with.
    const std::string checked = Select();
    Check(checked.size() >= whole.size() && log.compare(0, checked.size(), checked) == 0,
          "a whole record before two torn appends was cut");
    Check(AppendsOrHalts(checked), "the append after a whole record between two tears did not follow");
  }
  return 0;
}
