// BaseUtils: the process-wide utility object of the data library (diagnostics, files,
// checksums, platform identity, package markers, daemon control).
#pragma once
#include <SparvoJSON/SparvoJSONExport.h>
#include <glibmm/ustring.h>
#include <cstdint>
#include <vector>

// --- Language selection: one pack's description (BaseUtilsLanguages.cpp) ---
struct SPARVOJSON_API FlagInfo {
  Glib::ustring mLocale;  // "LocaleCode"
  Glib::ustring mArt;     // "Art"
  Glib::ustring mAudio;   // "Audio"
};

struct SPARVOJSON_API LanguageInfo {
  Glib::ustring mLanguageSelectionText;
  std::vector<Glib::ustring> mLanguageSelectionAudio;
  Glib::ustring mLanguageSettingText;
  std::vector<Glib::ustring> mLanguageSettingAudio;
  std::vector<FlagInfo> mFlags;
  Glib::ustring mSaveText;
};

class SPARVOJSON_API BaseUtils {
 public:
  // The one object, made on the first call (no lock) and kept for the process.
  static BaseUtils* Instance();
  static BaseUtils* mInstance;

  // --- Assertions, trace and timing ---
  // A false condition logs the message (with line and file) as a critical-error record of the
  // usage log and hands it to the SDK's assertion; it then returns, never failing towards the caller.
  void Assert(int condition, char const* file, int line, char const* format, ...) __attribute__((format(printf, 5, 6)));
  // Trace prints while tracing is on; TraceEx prints when its channel's bit (0-63) of the mask is
  // set; SetupTrace sets both.
  void Trace(char const* format, ...) __attribute__((format(printf, 2, 3)));
  void TraceEx(unsigned char traceId, char const* format, ...) __attribute__((format(printf, 3, 4)));
  void SetupTrace(unsigned long mask, bool enabled);
  // Milliseconds since this object was made, wrapping at 32 bits.
  int GetElapsedTimeAsMSecs();

  // --- Folder selection (the filter of the folder walk; checksums use it too) ---
  // Held as a 32-bit value; any other value selects nothing.
  enum tFileSelect : uint32_t {
    kSelectFolders = 0,  // folders only
    kSelectFiles = 1,    // everything that is not a folder
    kSelectAll = 2,      // all entries
  };

  // --- File and folder services (BaseUtilsFiles.cpp) ---
  // Paths are absolute device paths; folder arguments may or may not end in "/".
  // The folder walk's callback gets each entry's full path; returning 0 stops the walk.
  typedef unsigned char (*tEnumFolderCallback)(Glib::ustring const& path, void* userData);

  bool FileExists(Glib::ustring const& path);  // files and folders alike
  // Whether the path is a folder (false when absent).
  bool FileIsDir(Glib::ustring const& path);
  bool DirectoryExists(Glib::ustring const& path);
  // Creates the folder and every missing folder above it; true when all exist afterwards.
  bool CreateDirectory(Glib::ustring const& path);
  // Creates or empties the file, creating missing folders above it.
  bool CreateFile(Glib::ustring const& path);
  // Passes the folder's entries (not "." and "..") in directory order to the callback as
  // the selection admits them; false when the folder cannot be opened.
  bool EnumFolder(Glib::ustring const& folder, tEnumFolderCallback callback, tFileSelect select, void* userData);
  // Deletes a file, or a folder with everything in it. A link goes, never what it points to.
  bool RM(Glib::ustring const& path);
  // Deletes every subfolder of the folder with its contents; the files directly in it stay.
  bool RMDirs(Glib::ustring const& path);
  // Copies what the folder `source` holds into the folder `destination` (created when
  // missing); false when the source cannot be walked or something was not copied.
  bool RecursiveCopy(Glib::ustring const& source, Glib::ustring const& destination);
  // Byte-for-byte copy of any regular file; false, with the destination untouched, when the
  // source cannot be read.
  bool CopyPNGFile(Glib::ustring const& source, Glib::ustring const& destination);
  // Copy that replaces the destination as a whole or not at all.
  bool CopyAtomicFile(Glib::ustring const& source, Glib::ustring const& destination);
  // Free bytes for an unprivileged writer on the file system of the current player's local
  // data folder of the current package; 0 when it cannot be measured.
  unsigned long long GetBulkFreeBytes();
  Glib::ustring itoa(int value);
  // The package version of the folder's meta.inf, or "Not Available" when it is not valid.
  Glib::ustring ReadVersionFromMeta(Glib::ustring& folder);

  // --- Checksums (BaseUtilsChecksum.cpp) ---
  // Standard CRC-32 of a file, or of the files below a folder in walk order; ".crc" files are
  // left out. `select` filters the entries directly inside a folder; deeper levels take all.
  unsigned long CalculateChecksum(Glib::ustring const& path, tFileSelect select);
  // The value of a 4-byte little-endian checksum file; 0 when it cannot be read whole.
  unsigned long ReadChecksum(Glib::ustring const& path);
  // Creates or empties the file and writes the low 32 bits of `value`, little-endian.
  bool WriteChecksum(Glib::ustring const& path, unsigned long value);

  // --- Daemon control (BaseUtilsDaemon.cpp) ---
  // Requests to the device daemon on "/var/run/pxd-control": 8-byte messages of two
  // little-endian 32-bit words, {command, value}; a query's reply is {command | 0x80000000, value}.
  enum pxd_command : uint32_t {
    kPxdGetMasterVolume = 0,
    kPxdSetMasterVolume = 1,
    kPxdGetDisplayBrightness = 2,
    kPxdSetDisplayBrightness = 3,
    kPxdSetValue = 4,  // carries a value; nothing here sends it
    kPxdSetRTCTime = 5,
  };
  // 0 on success, -1 on a bad reply or bad arguments, else the failed socket call's result.
  int DaemonControl(pxd_command command, int* value);
  int SetSystemBrightness(int brightness);
  int GetSystemBrightness();  // 0 without a valid reply
  int GetSystemVolume();      // 0 without a valid reply
  int SetRTCTime(unsigned long seconds);

  // --- Platform identity and serial numbers (BaseUtilsPlatform.cpp) ---
  // Device family, from the SDK's platform name (exact, case-sensitive).
  enum tPlatformType : int32_t {
    kPlatformTypeUnknown = 0,
    kPlatformTypeKobi = 1,
    kPlatformTypeTamsel = 2,
    kPlatformTypeBremona = 3,
    kPlatformTypeTuva = 4,
    kPlatformTypeVestrima = 5,
  };
  // The platform type by the SDK's platform name, kPlatformTypeUnknown for a name outside the table;
  // the SDK's name and numeric id; whether the platform has a touch screen.
  tPlatformType GetPlatformType();
  bool IsPlatformType(tPlatformType type);
  Glib::ustring GetPlatformName();
  int GetPlatformID();
  bool HasTouchScreen();
  // 20 upper-case hexadecimal digits; twenty "0" when the manufacturing record cannot be read.
  Glib::ustring GetSerialNumber();
  Glib::ustring GetKobiSerialNumber();

  // --- Package markers, launch wrapper and package requests (BaseUtilsMarkers.cpp) ---
  // A "doom" file condemns the folder that holds it; the root's own marks the device.
  bool HasDoomPackage(Glib::ustring folder);
  bool HasDoomPackage();
  // True when the critical content of the device's language is missing or condemned;
  // marks what it finds missing.
  bool HasDoomPackageCritical();
  // Dotted versions ('.', '-', '_'): >0 when `a` is newer, <0 when older, 0 when equal as
  // far as both go. Longer segments are newer; equal lengths compare bytewise.
  int CompareVersion(char const* a, char const* b);
  // Files a request for the package in the current player's inventory folder, or raises
  // the version of a pending one.
  void RequestPackagePXC(Glib::ustring const& packageId, Glib::ustring const& version);
  void RequestPackagePXCRemoval(Glib::ustring const& packageId);
  // Titles are full paths of program files. The launch wrapper "/tmp/bam-wrapper" restarts
  // the launcher with the title, and with patch libraries when it has some.
  Glib::ustring GetPatchPath(Glib::ustring title);
  bool HasPatch(Glib::ustring title);
  bool IsPatched(Glib::ustring title);
  bool SetPatch(Glib::ustring libraryFolder, Glib::ustring title);  // true even when not written
  bool RemovePatch(Glib::ustring title);
  bool HasExternalLaunch(Glib::ustring title);
  bool IsExternal(Glib::ustring title);
  bool SetExternal(Glib::ustring title);

  // --- Hot-plug accessory packages (BaseUtilsHotPlug.cpp) ---
  // True when a USB accessory is attached whose content package is not installed; a request
  // for the package has then been filed. The outputs are set only then.
  bool HasHotPlugDevice(Glib::ustring& folder, unsigned long& id);
  bool HasHotPlugDevice();

  // --- Language selection (BaseUtilsLanguages.cpp) ---
  // Every usable pack under the system folder; the current language's pack first.
  std::vector<LanguageInfo> GetLanguages();

  // --- Player profiles (BaseUtilsProfiles.cpp) ---
  // True when the players 0, 1 and 2 all have an empty name.
  bool AreAllPlayerProfilesEmpty();

  bool mTraceOn;
  uint32_t mTraceMask;
  uint64_t mStartMSecs;
  uint32_t mHotPlugID;
  Glib::ustring mHotPlugPath;

 private:
  BaseUtils();
  BaseUtils(const BaseUtils&) = delete;
  BaseUtils& operator=(const BaseUtils&) = delete;
};

// Globals of the language list.
SPARVOJSON_API extern Glib::ustring gFirstLanguage;
SPARVOJSON_API extern bool gFoundFirstLanguage;

// Elapsed-time log, for titles.
SPARVOJSON_API void timelogbegin();
SPARVOJSON_API void timelog(char const* text);
SPARVOJSON_API void timelogdone();
