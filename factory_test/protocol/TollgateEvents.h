// Event ids and listener groups of the factory program's own event group.
#pragma once
#include "Plovix/Tessel/EventMPI.h"

const Plovix::Tessel::tEventType kAllTollgateEvents = 0x100047ff;
const Plovix::Tessel::tEventType kEndOfTest = 0x10004401;
const Plovix::Tessel::tEventType kTerminateTest = 0x10004402;  // declared; nothing posts it

// Keys the protocol itself acts on.
const unsigned long kTollgateHome = 0x10000;
const unsigned long kTollgateMenu = 0x100;
const unsigned long kTollgatePowerOff = 0xc000;  // Vol-Up + Vol-Down
