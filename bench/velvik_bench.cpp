// The video decompressor side by side with its peers: decoding the same FLV streams as
// libavcodec's flv decoder (one thread) at 352x288 and 640x480, and YUV to BGRA of a decoded
// picture against libyuv's I420ToARGB. The streams are made at start-up with libavcodec's flv
// encoder from a moving synthetic pattern. Beside them, what small tags that declare large
// pictures cost a fresh decoder, alone and alternating between two sizes, with the memory the
// process holds after each run. Run: build/bench/velvik_bench
#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
}
#include <libyuv/convert_argb.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <velvik/Decompress.h>
#include "CodeTables.h"
#include "ColorConvert.h"
#include "DecompressContext.h"
#include "VelvikDecompressor.h"

namespace {

void* New(IAllocator*, unsigned long size) { return malloc(size); }
void* ZeroNew(IAllocator*, unsigned long size) { return calloc(1, size); }
void Delete(IAllocator*, void* block) { free(block); }
const IAllocatorFunctions kFunctions = {&New, &ZeroNew, &Delete};
IAllocator gAllocator = {&kFunctions};

const int kFrames = 50;
const int kGop = 25;

using Stream = std::vector<std::vector<uint8_t>>;

// A smooth moving pattern with fine texture, so inter pictures carry vectors and residuals.
void FillPicture(AVFrame* f, int t) {
  for (int y = 0; y < f->height; ++y)
    for (int x = 0; x < f->width; ++x) {
      const int tx = x - 2 * t, ty = y - t;
      const double wave = 60 * std::sin(tx * 0.05) * std::cos(ty * 0.07);
      const unsigned hash = static_cast<unsigned>(tx * 73856093 ^ ty * 19349663) >> 28;
      f->data[0][y * f->linesize[0] + x] = static_cast<uint8_t>(128 + wave + hash);
    }
  for (int y = 0; y < f->height / 2; ++y)
    for (int x = 0; x < f->width / 2; ++x) {
      f->data[1][y * f->linesize[1] + x] = static_cast<uint8_t>(128 + 40 * std::sin((x + t) * 0.1));
      f->data[2][y * f->linesize[2] + x] = static_cast<uint8_t>(128 + 40 * std::cos((y - t) * 0.08));
    }
}

const Stream& StreamOf(int width, int height) {
  static std::map<int, Stream> streams;
  Stream& s = streams[width * 10000 + height];
  if (!s.empty()) return s;
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_FLV1);
  AVCodecContext* c = avcodec_alloc_context3(codec);
  c->width = width;
  c->height = height;
  c->pix_fmt = AV_PIX_FMT_YUV420P;
  c->time_base = {1, 25};
  c->gop_size = kGop;
  c->flags |= AV_CODEC_FLAG_QSCALE | AV_CODEC_FLAG_4MV;
  c->global_quality = 4 * FF_QP2LAMBDA;
  c->thread_count = 1;
  if (avcodec_open2(c, codec, nullptr) < 0) abort();
  AVFrame* frame = av_frame_alloc();
  frame->format = c->pix_fmt;
  frame->width = width;
  frame->height = height;
  av_frame_get_buffer(frame, 0);
  AVPacket* packet = av_packet_alloc();
  auto drain = [&] {
    while (avcodec_receive_packet(c, packet) == 0) {
      s.emplace_back(packet->data, packet->data + packet->size);
      av_packet_unref(packet);
    }
  };
  for (int t = 0; t < kFrames; ++t) {
    av_frame_make_writable(frame);
    FillPicture(frame, t);
    frame->pts = t;
    frame->quality = c->global_quality;
    avcodec_send_frame(c, frame);
    drain();
  }
  avcodec_send_frame(c, nullptr);
  drain();
  av_packet_free(&packet);
  av_frame_free(&frame);
  avcodec_free_context(&c);
  return s;
}

void VelvikDecode(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  const Stream& stream = StreamOf(width, height);
  void* context = DecompressOpen(width, height, &gAllocator);
  for (auto _ : state) {
    for (const auto& picture : stream) {
      int result = DecompressFrame(context, const_cast<uint8_t*>(picture.data()), picture.size(), nullptr);
      if (result != 0) state.SkipWithError("decoding failed");
    }
  }
  state.SetItemsProcessed(state.iterations() * stream.size());
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(stream.size()), benchmark::Counter::kIsIterationInvariantRate);
  DecompressClose(context);
}

void AvcodecDecode(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  const Stream& stream = StreamOf(width, height);
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_FLV1);
  AVCodecContext* c = avcodec_alloc_context3(codec);
  c->thread_count = 1;
  if (avcodec_open2(c, codec, nullptr) < 0) abort();
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  for (auto _ : state) {
    for (const auto& picture : stream) {
      packet->data = const_cast<uint8_t*>(picture.data());
      packet->size = static_cast<int>(picture.size());
      avcodec_send_packet(c, packet);
      while (avcodec_receive_frame(c, frame) == 0) av_frame_unref(frame);
    }
  }
  state.SetItemsProcessed(state.iterations() * stream.size());
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(stream.size()), benchmark::Counter::kIsIterationInvariantRate);
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&c);
}

// A decoded 640x480 picture in the decoder's planes.
DecompressContext_t* DecodedPicture() {
  static void* context = nullptr;
  if (context == nullptr) {
    const Stream& stream = StreamOf(640, 480);
    context = DecompressOpen(640, 480, &gAllocator);
    for (int i = 0; i < 5; ++i)
      DecompressFrame(context, const_cast<uint8_t*>(stream[i].data()), stream[i].size(), nullptr);
  }
  return static_cast<DecompressContext_t*>(context);
}

void VelvikToBGRA(benchmark::State& state) {
  DecompressContext_t* c = DecodedPicture();
  std::vector<uint32_t> pixels(640 * 480);
  VKImage_t image = {3, 640, 480, 0, 640 * 4, pixels.data()};
  for (auto _ : state) {
    CreateBGRAFromYUV(c, &image);
    benchmark::DoNotOptimize(pixels.data());
  }
  state.SetItemsProcessed(state.iterations() * 640 * 480);
}

void LibyuvI420ToARGB(benchmark::State& state) {
  DecompressContext_t* c = DecodedPicture();
  std::vector<uint32_t> pixels(640 * 480);
  for (auto _ : state) {
    libyuv::I420ToARGB(c->mpPlanes[0], c->mLumaStride, c->mpPlanes[1], c->mChromaStride, c->mpPlanes[2],
                       c->mChromaStride, reinterpret_cast<uint8_t*>(pixels.data()), 640 * 4, 640, 480);
    benchmark::DoNotOptimize(pixels.data());
  }
  state.SetItemsProcessed(state.iterations() * 640 * 480);
}

// A 19-byte tag body (no tag byte): a header with 16-bit sizes, then intra macroblocks of DC
// values, cut short.
std::vector<uint8_t> SmallTag(int width, int height) {
  std::vector<bool> bits;
  auto put = [&](uint32_t value, int count) {
    for (int i = count - 1; i >= 0; --i) bits.push_back((value >> i) & 1);
  };
  auto code = [&](const int16_t* table, int value) {
    const int i = value - table[1];
    put(static_cast<uint16_t>(table[3 + 2 * i]), table[2 + 2 * i]);
  };
  put(1, 17);
  put(1, 5);
  put(0, 8);
  put(1, 3);
  put(width, 16);
  put(height, 16);
  put(0, 2);
  put(0, 1);
  put(8, 5);
  put(0, 1);
  const size_t kBytes = 18;
  while (bits.size() < kBytes * 8) {
    code(kMcbpcIntraCodes, 0);
    code(kCbpyCodes, 0);
    for (int b = 0; b < 6; ++b) put(100, 8);
  }
  std::vector<uint8_t> bytes(kBytes, 0);
  for (size_t i = 0; i < kBytes * 8; ++i) bytes[i / 8] |= bits[i] << (7 - i % 8);
  return bytes;
}

// Tags alternating between a square picture and one 16 narrower.
std::vector<std::vector<uint8_t>> SmallTags(int side, int count) {
  std::vector<std::vector<uint8_t>> tags;
  for (int i = 0; i < count; ++i) tags.push_back(SmallTag(i % 2 ? side - 16 : side, side));
  return tags;
}

double ResidentMegabytes() {
  long pages = 0, resident = 0;
  FILE* f = fopen("/proc/self/statm", "r");
  if (f != nullptr) {
    if (fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    fclose(f);
  }
  return static_cast<double>(resident) * sysconf(_SC_PAGESIZE) / (1 << 20);
}

// What a row measured, from what the tags of one run met: a refusal (the decoder would not take
// the picture's size, and did no decoding), a picture, or a decode that ended without one (the
// tag is cut short). Rows that refuse are timed refusing, not decoding, and say so.
struct Outcome {
  long refused = 0, pictures = 0, tags = 0;
};

void Label(benchmark::State& state, const Outcome& o) {
  if (o.refused == o.tags) {
    state.SetLabel("refusal of every tag");
  } else if (o.pictures == o.tags) {
    state.SetLabel("decode of every tag");
  } else {
    state.SetLabel(std::to_string(o.refused) + " refused, " + std::to_string(o.pictures) + " pictures, " +
                   std::to_string(o.tags - o.refused - o.pictures) + " cut short, of " + std::to_string(o.tags) +
                   " tags");
  }
}

// One decoder object per run, as the player makes one per stream.
void VelvikSmallTags(benchmark::State& state) {
  const auto tags = SmallTags(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const double before = ResidentMegabytes();
  Outcome outcome;
  for (auto _ : state) {
    VelvikVideoDecompressor decoder(&gAllocator);
    outcome = Outcome();
    for (const auto& tag : tags) {
      std::vector<uint8_t> body = tag;
      uint32_t width = 0, height = 0;
      IVideoDecompressDataStruct r{};
      r.mpData = body.data();
      r.mDataSize = static_cast<uint32_t>(body.size());
      r.mNoTagByte = 1;
      r.mpWidth = &width;
      r.mpHeight = &height;
      const int decoded = decoder.DecompressFrame(&r);
      benchmark::DoNotOptimize(decoded);
      // A size the decoder does not take leaves it without that size (or without a context).
      const auto* context = static_cast<const DecompressContext_t*>(decoder.Context());
      ++outcome.tags;
      outcome.pictures += decoded == 1;
      outcome.refused += decoded != 1 && (context == nullptr || static_cast<uint32_t>(context->mWidth) != width);
    }
  }
  state.counters["rss_kept_MB"] = ResidentMegabytes() - before;
  Label(state, outcome);
}

void AvcodecSmallTags(benchmark::State& state) {
  const auto tags = SmallTags(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_FLV1);
  av_log_set_level(AV_LOG_QUIET);  // it reports every cut picture
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  const double before = ResidentMegabytes();
  Outcome outcome;
  for (auto _ : state) {
    AVCodecContext* c = avcodec_alloc_context3(codec);
    outcome = Outcome();
    c->thread_count = 1;
    if (avcodec_open2(c, codec, nullptr) < 0) abort();
    for (const auto& tag : tags) {
      packet->data = const_cast<uint8_t*>(tag.data());
      packet->size = static_cast<int>(tag.size());
      ++outcome.tags;
      if (avcodec_send_packet(c, packet) < 0) ++outcome.refused;
      while (avcodec_receive_frame(c, frame) == 0) {
        ++outcome.pictures;
        av_frame_unref(frame);
      }
    }
    avcodec_free_context(&c);
  }
  av_frame_free(&frame);
  av_packet_free(&packet);
  state.counters["rss_kept_MB"] = ResidentMegabytes() - before;
  Label(state, outcome);
}

}  // namespace

BENCHMARK(VelvikDecode)->Args({352, 288})->Args({640, 480})->Unit(benchmark::kMillisecond);
BENCHMARK(AvcodecDecode)->Args({352, 288})->Args({640, 480})->Unit(benchmark::kMillisecond);
BENCHMARK(VelvikToBGRA)->Unit(benchmark::kMicrosecond);
BENCHMARK(LibyuvI420ToARGB)->Unit(benchmark::kMicrosecond);
// {picture side, tags}: one square tag, or 20 alternating with tags 16 narrower. Each row's
// label tells a decode from a refusal.
BENCHMARK(VelvikSmallTags)
    ->Args({2048, 1})
    ->Args({16384, 1})
    ->Args({2048, 20})
    ->Args({4096, 20})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(AvcodecSmallTags)
    ->Args({2048, 1})
    ->Args({16384, 1})
    ->Args({2048, 20})
    ->Args({4096, 20})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
