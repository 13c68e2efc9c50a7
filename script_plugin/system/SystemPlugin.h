// Handlers of PX.CSystem, PX.CSystemData and PX.RTC, and the plug-in-wide settings object.
#pragma once
#include <SparvoJSON/System.h>
#include "PluginInterface.h"

// The device settings ("settings.cfg") shared by the handlers: built when the plug-in is
// initialised, kept for the process.
OZM::CSystem& sys();

// PX.CSystem
void getCurrentPlayerID(FnInfo* fn);
void setCurrentPlayerID(FnInfo* fn);
void getLocale(FnInfo* fn);
void setLocale(FnInfo* fn);
void getProgramFileApps(FnInfo* fn);
void getCartridgeApp(FnInfo* fn);
void areCheatsEnabled(FnInfo* fn);
void getVersionInfo(FnInfo* fn);
void getFRDebugLevel(FnInfo* fn);
void setFRDebugLevel(FnInfo* fn);
void setCheatsEnabled(FnInfo* fn);
void getClockOnUI(FnInfo* fn);
void setClockOnUI(FnInfo* fn);
void save(FnInfo* fn);
void isValid(FnInfo* fn);
void getLanguages(FnInfo* fn);

// PX.CSystemData
void CSystemData__resolve(FnInfo* fn);
void GetBasePath(FnInfo* fn);
void GetLocalDataPath(FnInfo* fn);
void GetUploadDataPath(FnInfo* fn);
void GetDataProfileGamePath(FnInfo* fn);
void GetCurrentTitlePath(FnInfo* fn);
void GetCurrentGameID(FnInfo* fn);
void SetKobiLegacyFlag(FnInfo* fn);
void GetKobiLegacyFlag(FnInfo* fn);
void GetTouchscreenSampleRate(FnInfo* fn);
void SetTouchscreenSampleRate(FnInfo* fn);
void ResetTouchscreenSampleRate(FnInfo* fn);
void GetBaseTutorialPath(FnInfo* fn);
void GetPetResourcesPath(FnInfo* fn);
void GetLocaleCode(FnInfo* fn);
void FindArt(FnInfo* fn);
void FindAudio(FnInfo* fn);
void IsPXPlatform(FnInfo* fn);
void FindWidget(FnInfo* fn);

// PX.RTC
void RTC__resolve(FnInfo* fn);
void GetSeconds(FnInfo* fn);
void SetRTC(FnInfo* fn);
void GetRTCAccuracy(FnInfo* fn);
void SetRTCAccuracy(FnInfo* fn);
