// The first line of a result file, as the result screens show it (at most `max` characters),
// with the screens' shared error traces.
#pragma once
#include <string>

#include "Plovix/Tessel/DebugMPI.h"

// True with the line (its newline kept, as read); false, traced, when the file is missing
// ("Error! Unable to open file %s\n") or has no line ("Error! read file %s\n").
bool ReadResultLine(const char* path, int max, std::string& line, Plovix::Tessel::CDebugMPI& debug);
