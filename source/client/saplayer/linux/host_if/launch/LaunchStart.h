// Starting a program for the player: 1 when it started, 0 when it could not be executed.
// The host and device sides are chosen by the build.
#pragma once

int StartProgram(char* const* argv);
