// The application-stack class's process-wide state: the object that hears the player's
// notifications, and the object and document of a pending resume.
#pragma once
#include <boost/shared_ptr.hpp>

#include <SparvoJSON/JsonFile.h>
#include "PluginInterface.h"

extern ExtensionInterface* g_pExtensionInterface;
extern void* g_ObjectHandle;
extern void* gResumeObject;
extern boost::shared_ptr<OZM::CJSonFile> gJSonFile;
