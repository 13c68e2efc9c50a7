// The current title's own data folder of a player, as the handlers hand it to scripts.
#pragma once
#include <SparvoJSON/SystemData.h>

// CSystemData::GetLocalDataPath of the player and the current package id (the folder is created
// when missing), or "" when the title's package id names no folder of its own.
Glib::ustring CurrentPackageFolder(tPlayerID player);
