// PX.AppManager: scripts start, replace and leave titles on the application manager's stack,
// hand launch data to the started title and get it back at resume; the player's exit and
// resume notifications are passed on to the first PX.AppManager object.
#pragma once
#include "PluginInterface.h"

void AppManagerConstructor(FnInfo* fn);
void AppManagerDestructor(FnInfo* fn);
void popApp(FnInfo* fn);
void pushApp(FnInfo* fn);
void replaceTopApp(FnInfo* fn);
void replaceAllWithApp(FnInfo* fn);
void isBaseAppRelaunch(FnInfo* fn);
void getPausable(FnInfo* fn);
void setPausable(FnInfo* fn);
void markRecent(FnInfo* fn);
void enableInactivity(FnInfo* fn);

// Registered with the player by InitPlugin.
void notifyOnExit(void* data);
void notifyOnResume(void* data);

// PX.GameViewFrameIO, over the device's view-frame service.
void changeViewFrame(FnInfo* fn);
void showVirtualButton(FnInfo* fn);
void blinkVirtualButton(FnInfo* fn);
