// Texture loads that found no memory, counted so that the cache can tell a picture that ran
// out of memory (read again at the next load) from a damaged one (remembered).
#pragma once

namespace texture_memory {

unsigned long Refusals();
void Refused();

}  // namespace texture_memory
