// Fuzzes the framework's sprite actor: the input is read as its JSON animation file, beside a
// large picture (2048 x 2048, 16 MiB decoded) and a small one that its children may name. The
// actor is then played and drawn a little. A load keeps at most one decoded copy of each
// picture file (children that name one picture share its pixels), and beyond that only what is
// in proportion to the file: a load that holds more stops the target.
#include <sanitizer/allocator_interface.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <SparvoBase/BlitActor.h>
#include "FuzzFiles.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "Plovix/Tessel/Host/DisplayControl.h"

namespace {

const char kJson[] = "/d/actor.json";
const char kBig[] = "/d/big.png";
const char kSmall[] = "/d/small.png";

const size_t kBigBytes = size_t{2048} * 2048 * 4;
const size_t kSmallBytes = size_t{4} * 4 * 4;

// A square picture, transparent but for an opaque red diagonal at its top-left corner.
void WritePicture(const char* logical, int size) {
  Plovix::Tessel::Host::Image image;
  image.width = image.height = size;
  image.pixels.assign(static_cast<size_t>(size) * size, 0);
  for (int i = 0; i < 4; ++i) image.pixels[static_cast<size_t>(i) * size + i] = 0xFFFF0000;
  if (!Plovix::Tessel::Host::WritePng(image, std::string(getenv("PX_DEVICE_ROOT")) + logical)) abort();
}

void Trigger(CBlitActor*, int) {}
void Done(CBlitActor*, Glib::ustring const&) {}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzfiles::MakeRoot();
  WritePicture(kBig, 2048);
  WritePicture(kSmall, 4);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzfiles::Put(kJson, data, size);
  {
    CBlitActor actor;
    actor.setTriggerFunction(Trigger);
    actor.setAnimationDoneFunction(Done);
    const size_t before = __sanitizer_get_current_allocated_bytes();
    actor.loadJson(kJson);
    const size_t after = __sanitizer_get_current_allocated_bytes();
    const size_t held = after > before ? after - before : 0;
    // Each picture decoded once, and the frames, operations, billboards and reports a file this
    // long can make (a few hundred bytes for each element of a few bytes).
    if (held > kBigBytes + kSmallBytes + 256 * size + (size_t{1} << 20)) {
      fprintf(stderr, "the actor holds %zu bytes after loading %zu bytes of file\n", held, size);
      fuzzfiles::RemoveRoot();  // abort skips the exit handlers
      abort();
    }
    CBlitBuffer screen;
    screen.createNew(64, 64);
    for (int i = 0; i < 6; ++i) {
      actor.update(40);
      actor.draw(screen);
    }
  }
  Plovix::Tessel::Host::ClearCapturedAsserts();
  Plovix::Tessel::Host::ClearCapturedDebug();
  return 0;
}
