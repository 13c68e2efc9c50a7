// Marker files: empty files whose presence alone tells something (a flag set by another
// program, a state this process leaves for the next one).
#pragma once

namespace markers {

// Anything at path counts, whatever its kind.
bool Exists(const char* path);
// Creates the empty file (or empties it); a failure leaves no marker and is not reported.
void Touch(const char* path);

}  // namespace markers
