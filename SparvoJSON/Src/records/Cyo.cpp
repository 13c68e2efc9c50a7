// Create-your-own activities: finding the activity and owning its documents.
#include <SparvoJSON/Cyo.h>

#include <new>

#include <SparvoJSON/BaseUtils.h>
#include <SparvoJSON/JsonFile.h>
#include <SparvoJSON/MetaInfo.h>
#include <SparvoJSON/System.h>
#include <SparvoJSON/SystemData.h>
#include "baseutils/LibraryDebug.h"
#include "packages/PackageScan.h"
#include "records/CyoDocument.h"

namespace OZM {

// Indexed by curriculum type through NameOfType, which reads it only for types below
// kCyoCurricByName; EnumCyoFolder compares the name it gives with each package's curriculum type.
const Glib::ustring CyoType[4] = {"Spelling", "LanguageArts", "MathFacts", "MathPlus"};

namespace {
// While this flag is set, EnumCyoFolder passes over every folder and Manifest and Progress return
// null, so a CCyo finds and exposes nothing.
bool CyoLegacy() { return CSystemData::Instance()->GetKobiLegacyFlag(); }

// The player for constructors given none; Take uses it to choose the profile folder that holds the
// progress file.
tPlayerID CyoCurrentPlayer() { return CSystem().GetCurrentPlayerID(); }

// The curriculum name a type stands for; empty for the by-name type and for values outside
// the table.
Glib::ustring NameOfType(tCyoCurricType type) { return type < kCyoCurricByName ? CyoType[type] : Glib::ustring(); }
}  // namespace

// --- Documents ---

CCyo::CCyoFileContainer::CCyoFileContainer() : mManifest(nullptr), mProgress(nullptr) {}

CCyo::CCyoFileContainer::~CCyoFileContainer() {
  delete mManifest;
  // The last save merges this object's statuses into the file before the document is deleted; its
  // result is discarded.
  if (mProgress != nullptr) (void)SaveProgress();
  delete mProgress;
}

uint32_t CCyo::CCyoFileContainer::SaveProgress() {
  // Without a progress document there is nothing to save; it is reported with the same code
  // CyoSaveProgress gives on failure.
  if (mProgress == nullptr) return static_cast<uint32_t>(Plovix::Tessel::kPermissionsErr);
  // The file is re-read and only the statuses in mOwnStatuses are applied, so statuses other
  // objects saved meanwhile are kept.
  return SparvoInternal::CyoSaveProgress(*mProgress, mProgressPath, mOwnStatuses);
}

// --- Construction ---

CCyo::CCyo(tCyoCurricType type)
    : mPlayer(CyoCurrentPlayer()), mCurricType(type), mFiles(new (std::nothrow) CCyoFileContainer()) {
  // For a typed activity the name is ignored: EnumCyoFolder takes the wanted name from NameOfType.
  Find(Glib::ustring());
}

CCyo::CCyo(Glib::ustring name)
    : mPlayer(CyoCurrentPlayer()), mCurricType(kCyoCurricByName), mFiles(new (std::nothrow) CCyoFileContainer()) {
  // The name is matched against the package's curriculum type, not against its id.
  Find(name);
}

CCyo::CCyo(tPlayerID player, Glib::ustring name)
    : mPlayer(player), mCurricType(kCyoCurricByName), mFiles(new (std::nothrow) CCyoFileContainer()) {
  Find(name);
}

CCyo::CCyo(tPlayerID player, tCyoCurricType type)
    : mPlayer(player), mCurricType(type), mFiles(new (std::nothrow) CCyoFileContainer()) {
  // Logged at the verbose level only.
  debug_mpi.DebugOut(Plovix::Tessel::kDbgLvlVerbose, "WARNING:  Use of a deprecated function: %s\n",
                     "OZM::CCyo::CCyo(tPlayerID, OZM::tCyoCurricType)");
  Find(Glib::ustring());
}

CCyo::~CCyo() {
  // Deleting the container runs its last progress save.
  delete mFiles;
  mFiles = nullptr;
  mPath.clear();
}

void CCyo::Find(Glib::ustring const& name) {
  // The search record lives on the stack for the enumeration only; with no match, mPath stays
  // empty and both documents stay null, so IsLoaded is false.
  tCyoSearch search{this, name};
  BaseUtils::Instance()->EnumFolder(CSystemData::Instance()->GetCYOsPath(), EnumCyoFolder, BaseUtils::kSelectFolders,
                                    &search);
}

void CCyo::Take(Glib::ustring const& folder, Glib::ustring const& manifest, Glib::ustring const& packageId) {
  // With the trailing slash, mPath + manifest here and GetPath() + an audio file name in GetAudio
  // join as paths.
  mPath = SparvoInternal::WithTrailingSlash(folder);
  mFiles->mManifest = new (std::nothrow) CJSonFile(mPath + manifest, 0);
  if (mFiles->mManifest != nullptr) mFiles->mManifest->Load();  // a failed load leaves an empty document

  BaseUtils* utils = BaseUtils::Instance();
  const Glib::ustring progressFolder = CSystemData::Instance()->GetDataProfilePath(mPlayer) + packageId + "/";
  // The per-player, per-package folder is created now so that the later progress save has a place
  // to write.
  if (!utils->DirectoryExists(progressFolder)) utils->CreateDirectory(progressFolder);
  mFiles->mProgressPath = progressFolder + "progress.json";
  mFiles->mProgress = new (std::nothrow) CJSonFile(mFiles->mProgressPath, 0);
  if (mFiles->mProgress == nullptr) return;
  // A progress file that is missing or unreadable starts as an empty object, so statuses can still
  // be set and saved.
  if (mFiles->mProgress->Load() != 0) mFiles->mProgress->mRoot = Value(objectValue);
  // An "ItemList" that is not an array is dropped, so CyoItemSlot can add the list afresh.
  SparvoInternal::CyoRepairProgress(mFiles->mProgress->mRoot);
}

unsigned char EnumCyoFolder(Glib::ustring const& folder, void* search) {
  // Returning 1 passes the folder over; 0 is returned only after Take.
  if (!SparvoInternal::HoldsLivePackage(folder) || CyoLegacy()) return 1;
  tCyoSearch* record = static_cast<tCyoSearch*>(search);
  if (record == nullptr || record->cyo == nullptr || record->cyo->mFiles == nullptr) return 1;
  CCyo& cyo = *record->cyo;

  CMetaInfo meta(folder);
  if (!meta.IsValid()) return 1;
  // A by-name activity looks for the name it was given; a typed one looks for its type's name from
  // CyoType.
  const Glib::ustring wanted = cyo.mCurricType == kCyoCurricByName ? record->name : NameOfType(cyo.mCurricType);
  // A package without a curriculum type is no activity of any type.
  if (wanted.empty() || meta.GetCurricType() != wanted) return 1;
  if (!SparvoInternal::PlayerMayUse(meta, cyo.mPlayer)) return 1;
  // The id names the player's progress folder; one that cannot is passed over.
  const Glib::ustring packageId = meta.GetPackageId();
  if (!SparvoInternal::IsPlainName(packageId)) return 1;

  // The manifest's file name comes from the package's "ManifestFile" tag and is joined to the
  // folder.
  cyo.Take(folder, meta.GetTagString("ManifestFile"), packageId);
  return 0;
}

// Every query goes through these two, so a missing container or the legacy flag makes each one
// give its empty answer.
CJSonFile* CCyo::Manifest() const { return (mFiles != nullptr && !CyoLegacy()) ? mFiles->mManifest : nullptr; }
CJSonFile* CCyo::Progress() const { return (mFiles != nullptr && !CyoLegacy()) ? mFiles->mProgress : nullptr; }

}  // namespace OZM
