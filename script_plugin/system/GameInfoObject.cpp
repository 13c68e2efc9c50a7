// An app's script object: 20 properties, set in the order the menu script has always seen.
#include "system/GameInfo.h"

namespace {
// Each enumerator is an index into both GameInfoWorkspace::properties and kPropertyNames, so the
// two lists must stay in the same order. For example, kAdjustIcon (0) is named "_adjustIcon" and
// kIsApp (19) is named "_isApp".
enum Property {
  kAdjustIcon,
  kPackageId,
  kSortNumber,
  kSubtitleY,
  kIconLabel,
  kDevice,
  kSubtitleSize,
  kTitleSize,
  kIsAccessoryApp,
  kCartDependency,
  kCategory,
  kIsNew,
  kIsKobiGame,
  kAudioPath,
  kLargeIconPath,
  kSubtitle,
  kIconPath,
  kTitle,
  kAppPath,
  kIsApp
};
// The array is sized by kPropertyCount (20), which must equal the number of enumerators above.
const char* const kPropertyNames[GameInfoWorkspace::kPropertyCount] = {
    "_adjustIcon",    "_packageId",      "_sortNumber",     "_subtitleY", "_iconLabel", "_device",     "_subtitleSize",
    "_titleSize",     "_isAccessoryApp", "_cartDependency", "_category",  "_isNew",     "_isKobiGame", "_audioPath",
    "_largeIconPath", "_subtitle",       "_iconPath",       "_title",     "_appPath",   "_isApp"};
}  // namespace

// Every handle is kept in mWorkspace until ReleaseWorkspace runs: property values, audio strings,
// the audio array, the object and the value wrapping it. The caller reads mWorkspace.value (or
// object) and then releases the workspace.
void GameInfo::createASObject(ExtensionInterface* ext) {
  GameInfoWorkspace& w = mWorkspace;
  void** p = w.properties;
  // Each slot gets a fresh value first, so the setters below and ReleaseWorkspace have one handle
  // per property.
  for (int i = 0; i < GameInfoWorkspace::kPropertyCount; ++i) ext->NewValue(ext, &p[i], 0);
  ext->SetString(ext, p[kAppPath], mAppPath.c_str());
  ext->SetString(ext, p[kTitle], mTitle.c_str());
  ext->SetString(ext, p[kIconPath], mIconPath.c_str());
  ext->SetString(ext, p[kSubtitle], mSubtitle.c_str());
  ext->SetString(ext, p[kLargeIconPath], mLargeIconPath.c_str());
  ext->SetString(ext, p[kPackageId], mPackageId.c_str());
  ext->SetString(ext, p[kCategory], mCategory.c_str());
  ext->SetString(ext, p[kDevice], mDevice.c_str());
  ext->SetString(ext, p[kIconLabel], mIconLabel.c_str());
  ext->SetBool(ext, p[kIsApp], mIsApp != 0);
  ext->SetBool(ext, p[kIsAccessoryApp], mIsAccessoryApp != 0);
  ext->SetBool(ext, p[kAdjustIcon], mAdjustIcon != 0);
  ext->SetBool(ext, p[kIsKobiGame], mIsKobiGame != 0);
  ext->SetBool(ext, p[kIsNew], mIsNew != 0);
  ext->SetInt(ext, p[kCartDependency], mCartDependency);
  ext->SetDouble(ext, p[kTitleSize], mTitleSize);
  ext->SetDouble(ext, p[kSubtitleSize], mSubtitleSize);
  ext->SetDouble(ext, p[kSubtitleY], mSubtitleY);
  // The script sees the sort number as a double. The default 0x7FFFFFFF (2147483647) is exactly
  // representable.
  ext->SetDouble(ext, p[kSortNumber], static_cast<double>(mSortNumber));

  // One string value per audio path, kept so that ReleaseWorkspace can free them.
  w.audio.assign(mAudioPaths.size(), nullptr);
  for (size_t i = 0; i < mAudioPaths.size(); ++i) {
    ext->NewValue(ext, &w.audio[i], 0);
    ext->SetString(ext, w.audio[i], mAudioPaths[i].c_str());
  }
  // The audio strings are the Array constructor's arguments. With no paths, the call passes null
  // and 0, giving an empty array.
  w.audioCall.mArgs = w.audio.empty() ? nullptr : w.audio.data();
  w.audioCall.mArgCount = static_cast<int32_t>(w.audio.size());
  ext->ConstructObject(ext, &w.audioCall, &w.audioArray);
  // If the array is not built, _audioPath keeps its fresh, unset value.
  if (w.audioArray != nullptr) ext->SetObject(ext, p[kAudioPath], w.audioArray);

  // A plain object: the property values are not constructor arguments.
  w.objectCall.mArgs = p;
  ext->ConstructObject(ext, &w.objectCall, &w.object);
  if (w.object == nullptr) return;  // the player made no object: the app is left out
  // The properties are set in index order, 0 to 19.
  for (int i = 0; i < GameInfoWorkspace::kPropertyCount; ++i) ext->SetProperty(ext, w.object, kPropertyNames[i], p[i]);
  ext->NewValue(ext, &w.value, 0);
  ext->SetObject(ext, w.value, w.object);
}

// Each handle is checked for null, so this also covers a workspace that createASObject left
// part-built. The final reset clears every pointer, so a second call releases nothing and
// createASObject can run again.
void GameInfo::ReleaseWorkspace(ExtensionInterface* ext) {
  GameInfoWorkspace& w = mWorkspace;
  if (w.value != nullptr) ext->ReleaseValue(ext, w.value);
  if (w.object != nullptr) ext->ReleaseObject(ext, w.object);
  for (void*& property : w.properties) {
    if (property != nullptr) ext->ReleaseValue(ext, property);
    property = nullptr;
  }
  if (w.audioArray != nullptr) ext->ReleaseObject(ext, w.audioArray);
  for (void* value : w.audio) {
    if (value != nullptr) ext->ReleaseValue(ext, value);
  }
  w = GameInfoWorkspace();
}
