// What the plug-in's tests reset between the tests of a whole run (pxtest::BetweenTests): the
// data library's singletons and the SDK stand-ins a script class reaches.
#pragma once
#include "FlashKobi/Host/FlashKobiControl.h"
#include "JsonBetweenTests.h"
#include "Plovix/Tessel/Host/AccelerometerControl.h"
#include "Plovix/Tessel/Host/DisplayControl.h"
#include "Plovix/Tessel/Host/EventsControl.h"
#include "Plovix/Tessel/Host/PlatformControl.h"
#include "Plovix/Tessel/Host/PowerControl.h"
#include "SdkBetweenTests.h"

namespace pxtest {

inline void ResetPluginWorld() {
  ResetDataSingletons();
  Plovix::Tessel::Host::ResetPlatform();
  Plovix::Tessel::Host::ResetAccelerometer();
  Plovix::Tessel::Host::ResetPower();
  Plovix::Tessel::Host::ResetDisplay();
  Plovix::Tessel::Host::ClearListenerCalls();
  FlashKobi::Host::Reset();
  ResetDebugAndClock();
  ResetCommandRecord();
}

}  // namespace pxtest
