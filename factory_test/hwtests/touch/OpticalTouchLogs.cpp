// The optical test's records: the report script's command line and the two CSV logs.
#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "ShellWord.h"
#include "hwtests/touch/OpticalTouchTest.h"
#include "pxos/CommandRunner.h"
#include "pxos/FileSystem.h"
#include "util/Util.h"

using namespace Plovix::Tessel;

// The record number written as seq# in both CSV logs and passed to the report script.
int gOptRecNum = 1000;

namespace {
const char kOpticalLogFile[] = "/var/OpticalLog.csv";
const char kOpticalOpenShortLogFile[] = "/var/OpticalOpenShortLog.csv";

// "<prefix>0" ... "<prefix><n-1>" (with `suffixes`, each name once per suffix), quoted.
void Columns(std::string& header, const char* prefix, int n, const char* suffixes = "") {
  for (int i = 0; i < n; ++i) {
    if (*suffixes == '\0') {
      header += ",\"" + std::string(prefix) + std::to_string(i) + "\"";
      continue;
    }
    for (const char* s = suffixes; *s != '\0'; ++s)
      header += ",\"" + std::string(prefix) + std::to_string(i) + *s + "\"";
  }
}

// Column groups follow the order SaveOpenShort writes the masks: LED open and short for X then Y,
// then photodiode open and short for X then Y.
std::string OpenShortHeader(int ledX, int ledY, int pdX, int pdY) {
  std::string h = "\"seq#\"";
  Columns(h, "xol", ledX);
  Columns(h, "xsl", ledX);
  Columns(h, "yol", ledY);
  Columns(h, "ysl", ledY);
  Columns(h, "xop", pdX);
  Columns(h, "xsp", pdX);
  Columns(h, "yop", pdY);
  Columns(h, "ysp", pdY);
  return h + "\n";
}

// Each LED gets two level columns and two signal columns, matching the 2 × LED-count values
// SaveLEDLevel writes per axis.
std::string LevelHeader(int ledX, int ledY) {
  std::string h = "\"seq#\",\"open/short\"";
  Columns(h, "xl", ledX, "ab");
  Columns(h, "yl", ledY, "ab");
  Columns(h, "xp", ledX, "ab");
  Columns(h, "yp", ledY, "ab");
  return h + "\n";
}

void Bits(FILE* f, uint32_t mask, int n) {
  for (int i = 0; i < n && i < 32; ++i) fprintf(f, ",%d", (mask >> i) & 1u ? 1 : 0);
}

void Values(FILE* f, const int* values, int n) {
  for (int i = 0; i < n && i < 100; ++i) fprintf(f, ",%d", values[i]);
}
}  // namespace

// Built at static initialisation with the PX and non-PX counts that StartTouch assigns.
const std::string CSV_OpenShort_Header_PX = OpenShortHeader(16, 10, 17, 11);
const std::string CSV_OpenShort_Header = OpenShortHeader(17, 9, 18, 10);
const std::string CSV_Header_PX = LevelHeader(16, 10);
const std::string CSV_Header = LevelHeader(17, 9);

// The script path, PX or nonPX, the record number and major.rev, then the levels.
std::string COpticalTouchTest::ReportLine() const {
  char number[16];
  std::string line = SparvoShell::ShellWord(CUtil::GetAppPath() + "/foot4i.sh") + " " + (gfPX_TP == 1 ? "PX" : "nonPX");
  snprintf(number, sizeof(number), " %d %d.%d", gOptRecNum, gOptFWMajor, gOptFWRev);
  line += number;
  // Both axes' levels, 52 values with either panel, in groups of five.
  int values[104] = {0};
  int n = 0;
  for (int i = 0; i < 2 * gnLED_X && i < 100; ++i) values[n++] = mLevelsX[i];
  for (int i = 0; i < 2 * gnLED_Y && i < 100 && n < 104; ++i) values[n++] = mLevelsY[i];
  for (int i = 0; i < n; ++i) {
    // Values are single-spaced with two spaces before every fifth index after 0, as in " 3 1 4 1 5
    // 9 2".
    snprintf(number, sizeof(number), "%s%d", i == 0 ? " " : i % 5 == 0 ? "  " : " ", values[i]);
    line += number;
  }
  return line;
}

// The report line is run as a shell command after fbctrl sets blank 0.
void COpticalTouchTest::DisplayLEDLevel() {
  const std::string line = ReportLine();
  mProto.debug.DebugOut(kDbgLvlVerbose, "\n\n%s\n\n", line.c_str());
  pxos::System("fbctrl /dev/fb0 set blank 0");
  pxos::System(line.c_str());
}

namespace {
// An existing log's first line (read with a bound) must start with one of the names; a new log
// gets its header. 0, or -1 when it can't be created.
int PrepareLog(const char* path, const char* first, const char* second, const char* bad, const char* creating,
               const char* cantCreate, const std::string& header, Plovix::Tessel::CDebugMPI& debug) {
  // Only a regular file is looked into or written: a FIFO at the name would hold the test.
  FILE* f = pxos::FopenRegular(path);
  // An existing log is kept even when its first line, read up to 63 characters, starts with
  // neither name; that case is only logged.
  if (f != nullptr) {
    char line[64] = "";
    if (fgets(line, sizeof(line), f) == nullptr ||
        (strncmp(line, first, strlen(first)) != 0 && (second == nullptr || strncmp(line, second, strlen(second)) != 0)))
      debug.DebugOut(kDbgLvlImportant, "%s", bad);
    fclose(f);
    return 0;
  }
  // A log that is there but cannot be read is not replaced by a new one.
  if (errno != ENOENT) {
    debug.DebugOut(kDbgLvlImportant, "%s", cantCreate);
    return -1;
  }
  debug.DebugOut(kDbgLvlVerbose, "%s", creating);
  f = pxos::FopenWritable(path, "w");
  if (f == nullptr) {
    debug.DebugOut(kDbgLvlImportant, "%s", cantCreate);
    return -1;
  }
  fputs(header.c_str(), f);
  fclose(f);
  return 0;
}
}  // namespace

// Returns 1 without writing when mSaved is set; otherwise appends one row of 0/1 flags in the
// header's column order. -1 when the log can't be prepared, -2 when it can't be opened to append.
int COpticalTouchTest::SaveOpenShort() {
  if (mSaved) return 1;
  if (PrepareLog(kOpticalOpenShortLogFile, "\"seq#\"", nullptr, "\n\n\tError! Bad Optical Open/Short log file!!!!\n\n",
                 "Creating Optical Open/Short log file", "Can't create Optical Open/Short log file",
                 gfPX_TP == 1 ? CSV_OpenShort_Header_PX : CSV_OpenShort_Header, mProto.debug) != 0)
    return -1;
  FILE* f = pxos::FopenWritable(kOpticalOpenShortLogFile, "a");
  if (f == nullptr) {
    mProto.debug.DebugOut(kDbgLvlImportant, "Error! Can't open Optical Open/Short log file to append");
    return -2;
  }
  fprintf(f, "%d", gOptRecNum);
  Bits(f, mMasksX.ledOpen, gnLED_X);
  Bits(f, mMasksX.ledShort, gnLED_X);
  Bits(f, mMasksY.ledOpen, gnLED_Y);
  Bits(f, mMasksY.ledShort, gnLED_Y);
  Bits(f, mMasksX.pdOpen, gnPD_X);
  Bits(f, mMasksX.pdShort, gnPD_X);
  Bits(f, mMasksY.pdOpen, gnPD_Y);
  Bits(f, mMasksY.pdShort, gnPD_Y);
  fprintf(f, "\n");
  fclose(f);
  return 0;
}

int COpticalTouchTest::SaveLEDLevel() {
  // The open/short row is appended first; its result does not change this one's.
  SaveOpenShort();
  if (PrepareLog(kOpticalLogFile, "\"seq#\"", "\"Seq#\"", "\n\n\tError! Bad Optical log file!!!!\n\n",
                 "Creating Optical log file", "Can't create Optical log file",
                 gfPX_TP == 1 ? CSV_Header_PX : CSV_Header, mProto.debug) != 0)
    return -1;
  FILE* f = pxos::FopenWritable(kOpticalLogFile, "a");
  if (f == nullptr) {
    mProto.debug.DebugOut(kDbgLvlImportant, "Error! Can't open Optical log file to append");
    return -2;
  }
  // The row is the record number, the open/short failure flag, then X and Y levels and X and Y
  // signals, each 2 × LED count and at most 100 per group.
  fprintf(f, "%d,%d", gOptRecNum, mOpenShortFailed);
  Values(f, mLevelsX, 2 * gnLED_X);
  Values(f, mLevelsY, 2 * gnLED_Y);
  Values(f, mSignalsX, 2 * gnLED_X);
  Values(f, mSignalsY, 2 * gnLED_Y);
  fprintf(f, "\n");
  fclose(f);
  return 0;
}
