// CCameraTest's configuration file (chosen by platform, keys in a fixed order, the first
// failure ends the read), its result file and the opening of its CSV analysis log.
#include <cerrno>
#include <cstring>
#include <string>

#include <SparvoJSON/BaseUtils.h>
#include "config/AppConfig.h"
#include "globals/Globals.h"
#include "hwtests/camera/CameraTest.h"
#include "hwtests/camera/CameraTestTexts.h"
#include "pxos/FileSystem.h"
#include "util/Util.h"

using namespace Plovix::Tessel;

namespace {
// Key parts for colorLimits[t][c][l]: [0][0][0] reads _BlueColor_R_Min and [2][2][2] reads
// _RedColor_B_Max.
const char* const kTargetKey[] = {"_BlueColor", "_GreenColor", "_RedColor"};
const char* const kChannelKey[] = {"_R", "_G", "_B"};
const char* const kLimitKey[] = {"_Min", "_Expected", "_Max"};

// Stores the value only when it is found and within bounds: a failed key keeps its value.
int ReadBounded(CAppConfig& config, const std::string& key, int& member, int min, int max) {
  int value = member;
  // Value starts as the member's current value. A nonzero GetInt result returns 1 before the
  // member is touched, so calls chain with || and stop at the first failure.
  if (config.GetInt(key.c_str(), value, min, max) != 0) return 1;
  member = value;
  return 0;
}

// Like ReadBounded but without bounds, for the edge-search fields.
int ReadAny(CAppConfig& config, const std::string& key, int32_t& member) {
  int value = member;
  if (config.GetInt(key.c_str(), value) != 0) return 1;
  member = value;
  return 0;
}
}  // namespace

// Clamps the level between silent and verbose before the cast, so any configured integer maps to a
// level the debug output accepts.
void CCameraTest::SetDebugLevels(int level) {
  if (level < kDbgLvlSilent) level = kDbgLvlSilent;
  if (level > kDbgLvlVerbose) level = kDbgLvlVerbose;
  mProto.debug.SetDebugLevel(static_cast<tDebugLevel>(level));
}

// Reads seven keys under the prefix, such as _RGB_MaxNumEdges. The || chain stops at the first
// failure: earlier fields keep their new values and later ones are unchanged. Only on success is
// the scan area reset to the whole picture (rows 0..1199, columns 0..1599), which callers may
// narrow afterwards.
int CCameraTest::ReadComTestPrm(CAppConfig& config, const char* prefix, tEgdeDetectionPrm& prm) {
  const std::string p(prefix);
  if (ReadAny(config, p + "_MaxNumEdges", prm.maxNumEdges) ||
      ReadAny(config, p + "_ExpectedNumVEdges", prm.expectedNumVEdges) ||
      ReadAny(config, p + "_ExpectedNumHEdges", prm.expectedNumHEdges) ||
      ReadAny(config, p + "_VEdgePeakThreshold", prm.vEdgePeakThreshold) ||
      ReadAny(config, p + "_HEdgePeakThreshold", prm.hEdgePeakThreshold) ||
      ReadAny(config, p + "_EdgeWidthMax_Pixels", prm.edgeWidthMax) ||
      ReadAny(config, p + "_EdgePeakSearchRange_Pixels", prm.edgePeakSearchRange))
    return 1;
  prm.sRow = 0;
  prm.eRow = kImageHeight - 1;
  prm.sCol = 0;
  prm.eCol = kImageWidth - 1;
  return 0;
}

int CCameraTest::ReadImageRowNum(CAppConfig& config, const char* prefix, int n, int& row) {
  // Builds a key such as _RGB_ImageRowNum_0. The row is held to 1..1198, leaving at least one
  // picture row above and below it.
  const std::string key = std::string(prefix) + "_ImageRowNum" + "_" + BaseUtils::Instance()->itoa(n).raw();
  return ReadBounded(config, key, row, 1, kImageHeight - 2);
}

int CCameraTest::ReadRGBTestPrm(CAppConfig& config) {
  // Read into a copy: a record below the chart's needs would index past its edge arrays.
  tEgdeDetectionPrm prm = mCfg.rgb;
  // On a failed read the partial values are kept only if they still meet the chart's needs: zero
  // edges, or at least 7 edges with 7 vertical and 4 horizontal. So mCfg.rgb never takes a record
  // below them.
  if (ReadComTestPrm(config, "_RGB", prm) != 0) {
    if (prm.maxNumEdges == 0 || (prm.maxNumEdges >= 7 && prm.expectedNumVEdges >= 7 && prm.expectedNumHEdges >= 4))
      mCfg.rgb = prm;
    return 1;
  }
  // Examples: maxNumEdges 6 is rejected, as is 8 with expectedNumHEdges 3; a maxNumEdges of 0
  // passes.
  if (prm.maxNumEdges != 0 && (prm.maxNumEdges < 7 || prm.expectedNumVEdges < 7 || prm.expectedNumHEdges < 4)) {
    mProto.debug.DebugOut(kDbgLvlCritical,
                          "[CCameraTest] Error! The colour chart needs 7 vertical and 4 horizontal edges\n");
    return 1;
  }
  mCfg.rgb = prm;
  if (ReadImageRowNum(config, "_RGB", 0, mCfg.rgb.imageRow) != 0) return 1;
  int band = 0;
  if (ReadBounded(config, "_RGB_BarHeight_Pixels", band, 120, 300) != 0) return 1;
  // The band covers band rows on either side of imageRow: row 600 with a bar height of 150 gives
  // rows 450 to 750.
  mCfg.rgb.sRow = mCfg.rgb.imageRow - band;
  mCfg.rgb.eRow = mCfg.rgb.imageRow + band;
  return 0;
}

int CCameraTest::ReadResTestPrm(CAppConfig& config) {
  // The count starts as the current one, so a failed read returns 1 and leaves the regions
  // untouched.
  int count = mRegionCount;
  if (ReadBounded(config, "_RES_NumRegions", count, 1, kMaxRegions) != 0) return 1;
  // The new array replaces the old one only after the allocation succeeds, so a failed allocation
  // keeps the previous regions.
  auto* fresh = static_cast<tEgdeDetectionPrm*>(mMemory.Malloc(sizeof(tEgdeDetectionPrm) * count));
  if (fresh == nullptr) {
    mProto.debug.DebugOut(kDbgLvlCritical, "%s", kErr_OutOfMemory);
    return 1;
  }
  // Records not read again keep what they held; new ones start with nothing to test.
  for (int i = 0; i < count; ++i)
    fresh[i] = i < mRegionCount && mRegions != nullptr ? mRegions[i] : tEgdeDetectionPrm{};
  mMemory.Free(mRegions);
  mRegions = fresh;
  mRegionCount = count;
  // Region n reads keys with the prefix _RES_R<n>, e.g. _RES_R0_MaxNumEdges. ReadComTestPrm first
  // resets the columns to the full width, then _sColNum_0 and _eColNum_0 narrow them. A failure
  // stops the loop with mRegionCount already at the new count.
  for (int n = 0; n < mRegionCount; ++n) {
    tEgdeDetectionPrm& r = mRegions[n];
    const std::string prefix = std::string("_RES") + "_R" + BaseUtils::Instance()->itoa(n).raw();
    if (ReadComTestPrm(config, prefix.c_str(), r) != 0) return 1;
    if (ReadImageRowNum(config, prefix.c_str(), 0, r.imageRow) != 0) return 1;
    if (ReadBounded(config, prefix + "_MinVEdgeSpacing_Pixels", r.minVEdgeSpacing, 0, 1200) ||
        ReadBounded(config, prefix + "_MaxVEdgeSpacing_Pixels", r.maxVEdgeSpacing, 0, 1200) ||
        ReadBounded(config, prefix + "_sColNum_0", r.sCol, 0, kImageWidth) ||
        ReadBounded(config, prefix + "_eColNum_0", r.eCol, 0, kImageWidth))
      return 1;
  }
  return 0;
}

int CCameraTest::ReadColorLinmits(CAppConfig& config) {
  // Reads 27 limits in target, channel, limit order, each within 0..255. Each is copied into the
  // global colorLimits_ as soon as it is read, so a failure leaves the later entries as they were.
  for (int t = 0; t < 3; ++t)
    for (int c = 0; c < 3; ++c)
      for (int l = 0; l < 3; ++l) {
        const std::string key = std::string(kTargetKey[t]) + kChannelKey[c] + kLimitKey[l];
        if (ReadBounded(config, key, mCfg.colorLimits[t][c][l], 0, 255) != 0) return 1;
        colorLimits_[t][c][l] = mCfg.colorLimits[t][c][l];
      }
  return 0;
}

// Picks the file by platform 1, 2 or 3; other platform values add no file name to the path. The
// lambda lets every exit after the open reach CloseConfigFile.
int CCameraTest::ReadConfigurationPrm(bool reload) {
  Glib::ustring path = gAppPath != nullptr ? gAppPath : "";
  if (gPlatform == 1)
    path += "/CameraAppConfig.txt";
  else if (gPlatform == 2)
    path += "/CameraAppConfigV.txt";
  else if (gPlatform == 3)
    path += "/CameraAppConfigZ.txt";
  CAppConfig config;
  if (config.OpenConfigFile(path.c_str()) != 0) {
    mProto.debug.DebugOut(kDbgLvlCritical, "[CCameraTest] Error! Unable to read the configuration file %s\n",
                          path.c_str());
    return 1;
  }
  const int result = [&]() {
    int level = kDbgLvlImportant;
    // A missing debug level falls back to Important, and the config reader then uses the clamped
    // level.
    if (config.GetInt("_DebugLevel", level) != 0) level = kDbgLvlImportant;
    SetDebugLevels(level);
    config.SetDebugLevel(mProto.debug.GetDebugLevel());
    // Eng mode and the log folder are read only on the first load; a reload keeps them.
    if (!reload) {
      int eng = 0;
      if (config.GetInt("_EngMode", eng) != 0) eng = 0;
      engMode_ = eng != 0;
      Glib::ustring folder;
      // A missing log folder fails the load and clears the path. A non-empty folder gets a
      // trailing slash, so /logs and /logs/ both give /logs/; an empty one leaves log names
      // relative.
      if (config.GetStr("_LogFilePath", folder) != 0) {
        logFilePath_.clear();
        return 1;
      }
      if (!folder.empty() && folder.raw().back() != '/') folder += "/";
      logFilePath_ = folder;
    }
    // Hold time is 0..30 seconds. Marker offsets are limited to 480 and 272, the overlay size that
    // ClearHighlight covers.
    if (ReadBounded(config, "_ImageHoldTime_Sec", mCfg.imageHoldTime, 0, 30) ||
        ReadBounded(config, "_ImageAlignmentMarkerColOffset", mCfg.markerColOffset, 0, 480) ||
        ReadBounded(config, "_ImageAlignmentMarkerRowOffset", mCfg.markerRowOffset, 0, 272))
      return 1;
    if (ReadComTestPrm(config, "_ORGB", mCfg.orgb) || ReadImageRowNum(config, "_ORGB", 0, mCfg.orgb.imageRow)) return 1;
    // _ImageType must be 0, 1 or 2, the values ImageFileExt maps to png, tga and jpg.
    // mCfg.imageType is set only after the check.
    int type = mCfg.imageType;
    if (config.GetInt("_ImageType", type) != 0) return 1;
    if (type < 0 || type > 2) {
      mProto.debug.DebugOut(kDbgLvlCritical, "[%s] Invalid config file entry! %s: %d\n", "CCameraTest", "_ImageType",
                            type);
      return 1;
    }
    mCfg.imageType = type;
    // Order matters: regions are read only if the chart parameters passed, and colour limits only
    // after the regions.
    if (ReadRGBTestPrm(config) || ReadResTestPrm(config) || ReadColorLinmits(config)) return 1;
    return 0;
  }();
  config.CloseConfigFile();
  return result;
}

// Replaces the result file on each call. mTestPassed is set even when the file cannot be written.
void CCameraTest::LogTestResult(bool pass, const char* text) {
  RemoveFile(kTestResultFile);
  FILE* f = CUtil::CreateResultFile(kTestResultFile);
  if (f != nullptr) {
    fputs(pass ? "*** Test PASSED ***" : "*** Test FAILED *** ", f);
    fputs(text != nullptr ? text : "", f);
    fclose(f);
  } else {
    mProto.debug.DebugOut(kDbgLvlCritical, "%s Unable to open the test result file: %s\n", "[CCameraTest]",
                          kTestResultFile);
  }
  mTestPassed = pass;
  mProto.debug.DebugOut(kDbgLvlCritical, "%s", kCriticalSeparator);
}

FILE* CCameraTest::InitDataLog(const char* imageName, const char* suffix) {
  std::string base = imageName != nullptr ? imageName : "";
  const size_t slash = base.rfind('/');
  if (slash != std::string::npos) base.erase(0, slash + 1);
  const size_t dot = base.find('.');
  if (dot != std::string::npos) base.erase(dot);
  const Glib::ustring path = logFilePath_ + base + (suffix != nullptr ? suffix : "") + ".csv";
  RemoveFile(path);
  FILE* f = pxos::FopenWritable(path.c_str(), "w");
  if (f == nullptr) {
    mProto.debug.DebugOut(kDbgLvlCritical, "[CCameraTest] Unable to open log file: %s\n", path.c_str());
    return nullptr;
  }
  fprintf(f, "%s\nImage: %s\n\n", kAppVersion, imageName != nullptr ? imageName : "");
  return f;
}

void CCameraTest::RemoveFile(Glib::ustring path) {
  // Only a regular file is looked at: a FIFO at the name would hold the test.
  FILE* f = pxos::FopenRegular(path.c_str());
  if (f == nullptr) return;
  fclose(f);
  // Only a file that opened as regular is removed; a missing file returns without a message.
  if (pxos::Remove(path.c_str()) != 0)
    mProto.debug.DebugOut(kDbgLvlCritical, "[CCameraTest] Unable to delete file: %s\n", path.c_str());
}

void CCameraTest::WriteHeader(const char* text, FILE* file) {
  if (file == nullptr) return;
  fputs(kHeaderSeparator, file);
  fputs(text, file);
  fputs(kHeaderSeparator, file);
}

FILE* CCameraTest::OpenRGBDataLog() {
  // Camera 2 writes its own file, and each file keeps growing across runs because it is opened for
  // appending.
  const Glib::ustring path = logFilePath_ + (mCurrentCamera == 2 ? "CameraTestRGBDataFF.csv" : "CameraTestRGBData.csv");
  // Only a regular file is looked at and appended to: a FIFO at the name would hold the test.
  FILE* probe = pxos::FopenRegular(path.c_str());
  // errno is read straight after the probe. Any failure other than ENOENT counts as an existing
  // file, so the header is written only for a file that is truly absent.
  const bool existed = probe != nullptr || errno != ENOENT;  // only a new log gets the header
  if (probe != nullptr) fclose(probe);
  FILE* f = pxos::FopenWritable(path.c_str(), "a");
  if (f == nullptr) return nullptr;
  if (!existed) {
    // The header is the version, then the base header followed by three copies of the column
    // group.
    fprintf(f, "%s\n%s%s%s%s", kAppVersion, kRGBDataLogHeader_0, kRGBDataLogHeader_C, kRGBDataLogHeader_C,
            kRGBDataLogHeader_C);
    if (fputc('\n', f) == EOF) {
      mProto.debug.DebugOut(kDbgLvlCritical, "%s *** Error *** Unable to write to %s\n", "[CCameraTest]", path.c_str());
      fclose(f);
      return nullptr;
    }
  }
  return f;
}
