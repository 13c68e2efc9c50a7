// PX.Cartridge: the slot's state, and a queue of cartridge events that scripts poll.
#pragma once
#include "Plovix/Tessel/CartridgeMPI.h"
#include "PluginInterface.h"

extern Plovix::Tessel::CCartridgeEventQueue gCartridgeEventQueue;

void getCartridgeState(FnInfo* fn);       // GetCartridgeState()
void startCartridgeListener(FnInfo* fn);  // StartCartridgeListener()
void getCartridgeEventQueue(FnInfo* fn);  // GetCartridgeEventQueue(): array of the queued entries
void stopCartridgeListener(FnInfo* fn);   // StopCartridgeListener()
