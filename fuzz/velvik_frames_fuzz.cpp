// Fuzzes the decoder through its host-facing tables: the input is cut into FLV video tag bodies
// (a length byte, then that many bytes; 0 takes the rest), each decoded in turn by one instance,
// then probed and blitted at the picture's corners.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <velvik/VideoCodec.h>

namespace {

// Blocks above 16 MB are refused, so huge picture sizes take the out-of-memory path quickly.
const unsigned long kMaxBlock = 16u << 20;

void* New(IAllocator*, unsigned long size) { return size > kMaxBlock ? nullptr : malloc(size); }
void* ZeroNew(IAllocator*, unsigned long size) { return size > kMaxBlock ? nullptr : calloc(1, size); }
void Delete(IAllocator*, void* block) { free(block); }
const IAllocatorFunctions kFunctions = {&New, &ZeroNew, &Delete};

ComponentCreateFunction gCreate = nullptr;
int Register(IRegistrationBroker*, unsigned long, unsigned long, unsigned long, ComponentCreateFunction create) {
  gCreate = create;
  return 0;
}
int Release(IRegistrationBroker*, unsigned long, unsigned long) { return 0; }
const IRegistrationBrokerFunctions kBroker = {nullptr, nullptr, &Register, &Release};

void Blits(IVideoDecompressorInstance* i, uint32_t width, uint32_t height) {
  if (width == 0 || height == 0) return;
  std::vector<uint32_t> row32(width);
  std::vector<uint16_t> row16(width);
  for (uint32_t y : {0u, height - 1}) {
    IVideoBlitTo32Struct b32{0, static_cast<int32_t>(y), static_cast<int32_t>(width), row32.data()};
    i->mpFunctions->BlitTo32(i, &b32);
    IVideoBlitTo16Struct b16{1, static_cast<int32_t>(y), static_cast<int32_t>(width - 1), row16.data(),
                             static_cast<int32_t>(4 + y % 3)};
    i->mpFunctions->BlitTo16(i, &b16);
    IVideoBlitTo32SingleStruct s32{static_cast<int32_t>(width - 1), static_cast<int32_t>(y), row32.data()};
    i->mpFunctions->BlitTo32Single(i, &s32);
    IVideoBlitTo16SingleStruct s16{static_cast<int32_t>(width - 1), static_cast<int32_t>(y), row16.data(), 6};
    i->mpFunctions->BlitTo16Single(i, &s16);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  IAllocator allocator{&kFunctions};
  IRegistrationBroker broker{&kBroker};
  CFFrameworkObject framework{&broker, &allocator};
  if (RegisterComponents(&broker) != 0 || gCreate == nullptr) abort();
  IGenericComponent* created = nullptr;
  IGenericComponentFunctions* none = nullptr;
  if (gCreate(&framework, &none, &created) != 0) abort();
  auto* component = reinterpret_cast<IVideoDecompressorComponent*>(created);
  component->mpFunctions->Retain(component);
  IVideoDecompressorInstance* instance = component->mpFunctions->CreateDecompressor(component, 2);
  if (instance == nullptr) abort();

  size_t pos = 0;
  while (pos < size) {
    size_t length = data[pos++];
    if (length == 0 || length > size - pos) length = size - pos;
    // Each body in a block of its own, so a read past it is caught.
    std::vector<unsigned char> body(data + pos, data + pos + length);
    pos += length;
    uint32_t width = 0, height = 0;
    uint8_t decoded = 1;
    IVideoDecompressDataStruct request{};
    request.mpData = body.data();
    request.mDataSize = static_cast<uint32_t>(body.size());
    request.mpWidth = &width;
    request.mpHeight = &height;
    request.mpDecodedByte = &decoded;
    const bool ok = instance->mpFunctions->DecompressFrame(instance, &request) == 1;
    if (!body.empty()) {
      instance->mpFunctions->EmbeddedIsKeyFrame(instance, body.data() + 1, body.size() - 1, false);
      IVideoDecompressDataStruct probe{};
      probe.mpData = body.data();
      probe.mDataSize = static_cast<uint32_t>(body.size());
      uint32_t w = 0, h = 0;
      probe.mpWidth = &w;
      probe.mpHeight = &h;
      instance->mpFunctions->GetFrameDimensions(instance, &probe);
    }
    if (ok) Blits(instance, width, height);
  }
  component->mpFunctions->DestroyDecompressor(component, instance);
  component->mpFunctions->Release(component);
  return 0;
}
