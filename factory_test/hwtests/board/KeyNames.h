// The names of the Linux input key codes ("Esc", "1", "Q", "Enter", "Space", "KP3"...), one
// entry per code below kKeyCount; null where a code has no name.
#pragma once

const int kKeyCount = 768;
extern const char* const* keys;
