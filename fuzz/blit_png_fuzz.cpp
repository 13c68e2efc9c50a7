// Arbitrary bytes read as a PNG file into a blit buffer: the load ends with an ARGB8888 buffer
// of the header's size, or leaves the buffer as it was; and no load asks the heap for more than
// the loader's pictures may take, whatever sizes the file declares.
#include <sanitizer/allocator_interface.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <SparvoBase/BlitBuffer.h>
#include "FuzzFiles.h"
#include "Plovix/Tessel/Host/CoreControl.h"

namespace {
const char* const kFiles[] = {"/d/t.png"};

// The loader keeps a picture to 64 MiB of pixels; its row table, libpng's rows and
// structures add at most a few more. A load that asks more in all is a fault.
const size_t kMaxAskedBytes = size_t{96} << 20;
thread_local bool tLoading = false;
thread_local size_t tAsked = 0;

void CountAsk(const volatile void*, size_t size) {
  if (!tLoading) return;
  tAsked += size;
  if (tAsked > kMaxAskedBytes) {
    // The fuzzer saves the input on the way out, and asks the heap for that.
    tLoading = false;
    static const char kMessage[] = "blit_png_fuzz: the load asked the heap for more than its bound\n";
    (void)!write(2, kMessage, sizeof kMessage - 1);
    fuzzfiles::RemoveRoot();
    abort();
  }
}
void IgnoreFree(const volatile void*) {}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzfiles::MakeRoot();
  __sanitizer_install_malloc_and_free_hooks(CountAsk, IgnoreFree);
  // libpng's default handler prints every damaged input's error through the C stream; the
  // fuzzer's own reports and the sanitizers' write to descriptor 2, which stays as it is.
  if (FILE* quiet = fopen("/dev/null", "w")) stderr = quiet;  // px-os-ok: not a device path
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzfiles::Put(kFiles[0], data, size);
  CBlitBuffer buffer;
  tAsked = 0;
  tLoading = true;
  buffer.createFromPng(kFiles[0]);
  tLoading = false;
  if (buffer.format == Plovix::Tessel::kPixelFormatARGB8888) {
    if (buffer.width <= 0 || buffer.height <= 0 || buffer.pitch != buffer.width * 4 || buffer.pixels == nullptr)
      abort();
    unsigned sum = 0;
    const size_t bytes = static_cast<size_t>(buffer.pitch) * buffer.height;
    for (size_t i = 0; i < bytes; ++i) sum += buffer.pixels[i];  // every byte is inside the picture
    (void)sum;
  } else if (buffer.format != 0 || buffer.pixels != nullptr || buffer.width != 0) {
    abort();
  }
  Plovix::Tessel::Host::ClearCapturedDebug();
  return 0;
}
