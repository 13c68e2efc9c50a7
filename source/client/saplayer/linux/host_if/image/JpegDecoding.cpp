// JPEG headers and pixels through libjpeg, from the player's bytes in memory. Errors come
// back through a jump instead of ending the process.
#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <jerror.h>
#include <jpeglib.h>

#include "image/ImageCodecs.h"
#include "image/ImagePixels.h"

namespace {
// Besides the target, a decode keeps the coefficients of the whole picture when its scans are
// more than one (progressive pictures among them), and rows of samples.
const uint64_t kCoefficientBlockBytes = DCTSIZE2 * sizeof(JCOEF);
// libjpeg's rows and tables besides the coefficients, and our row buffer: at most some 60 bytes
// a column and 4 a row, as measured on pictures 65,500 pixels wide or high.
const uint64_t kRowBytesPerSide = 128;
// Arithmetic coding codes a flat picture of any size in about a hundred bytes, and its decoder
// supplies zeros once the data ends: there the data bounds nothing, not even the time a decode
// takes, and an arithmetic-coded picture may have at most 2^24 pixels.
const uint64_t kMaxArithmeticPixels = uint64_t{1} << 24;
// Every scan goes over the blocks of its components, however few bytes it takes (a scan that
// adds nothing is a few dozen bytes): the scans together may go over the picture's blocks at
// most 64 times, as many as a progressive file with one scan per coefficient needs, or over
// 2^20 blocks for a small picture.
const uint64_t kMaxPasses = 64;
const uint64_t kMinScanBlocks = uint64_t{1} << 20;

struct ErrorManager {
  jpeg_error_mgr mStandard;  // first: libjpeg hands this back as the error manager
  jmp_buf mJump;
  void (*mStandardEmit)(j_common_ptr, int);
};

void ErrorExit(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->mJump, 1); }

// Data that ends before the image does is an error: libjpeg only warns, makes up the rest of
// the picture and reports it whole, however large the header says it is.
void EmitMessage(j_common_ptr info, int level) {
  ErrorManager* errors = reinterpret_cast<ErrorManager*>(info->err);
  const int code = errors->mStandard.msg_code;
  if (level < 0 && (code == JWRN_HIT_MARKER || code == JWRN_JPEG_EOF)) std::longjmp(errors->mJump, 1);
  errors->mStandardEmit(info, level);
}

// The whole image is in memory: there is never more to read, and a skip past the end ends
// the data. A refill answers that no data comes, so truncated images stop short.
void InitSource(j_decompress_ptr) {}
boolean FillInputBuffer(j_decompress_ptr) { return FALSE; }
void SkipInputData(j_decompress_ptr info, long count) {
  jpeg_source_mgr* source = info->src;
  if (count <= 0) return;
  if (static_cast<unsigned long>(count) > source->bytes_in_buffer) {
    source->next_input_byte += source->bytes_in_buffer;
    source->bytes_in_buffer = 0;
    return;
  }
  source->next_input_byte += count;
  source->bytes_in_buffer -= static_cast<size_t>(count);
}
boolean ResyncToRestart(j_decompress_ptr, int) { return FALSE; }
void TermSource(j_decompress_ptr) {}

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};

// A decompressor over the bytes; destroyed with the object, also after an error.
class JpegReader {
 public:
  explicit JpegReader(const FI_ImageData* data) {
    mSource.next_input_byte = data->mData;
    mSource.bytes_in_buffer = data->mCount;
    mSource.init_source = InitSource;
    mSource.fill_input_buffer = FillInputBuffer;
    mSource.skip_input_data = SkipInputData;
    mSource.resync_to_restart = ResyncToRestart;
    mSource.term_source = TermSource;
  }
  ~JpegReader() {
    if (mCreated) jpeg_destroy_decompress(&mInfo);
  }
  bool ReadHeader();
  bool Decode(FI_DecodeImageInfo* target);

  jpeg_decompress_struct mInfo;

 private:
  bool WithinBounds() const;
  uint64_t DecodeBytes() const;
  uint64_t ComponentBlocks(int componentId) const;
  uint64_t ScanBlocks() const;
  bool Scan(FI_DecodeImageInfo* target);
  ErrorManager mErrors;
  jpeg_source_mgr mSource;
  bool mCreated = false;
  std::unique_ptr<JSAMPLE, FreeDeleter> mRow;
};

bool JpegReader::ReadHeader() {
  mInfo.err = jpeg_std_error(&mErrors.mStandard);
  mErrors.mStandard.error_exit = ErrorExit;
  mErrors.mStandardEmit = mErrors.mStandard.emit_message;
  mErrors.mStandard.emit_message = EmitMessage;
  if (setjmp(mErrors.mJump)) return false;
  jpeg_create_decompress(&mInfo);
  mCreated = true;
  mInfo.src = &mSource;
  return jpeg_read_header(&mInfo, TRUE) == JPEG_HEADER_OK && WithinBounds();
}

// Whether the decode of the picture the header claims stays within its memory, and the bytes
// after the first scan's header can code it, so that a few bytes cannot make the player
// allocate, and libjpeg decode, gigabytes. With Huffman coding every block of every component
// is coded in at least one bit, in whatever scans: a first scan of one small component must not
// vouch for the others. A progressive image must begin with the DC coefficients (an AC scan
// first could code its blocks in next to nothing).
bool JpegReader::WithinBounds() const {
  if (DecodeBytes() > kMaxImageDecodeBytes) return false;
  if (mInfo.arith_code && uint64_t{mInfo.image_width} * mInfo.image_height > kMaxArithmeticPixels) return false;
  if (mInfo.progressive_mode && mInfo.Ss != 0) return false;
  uint64_t blocks = 0;
  for (int i = 0; i < mInfo.num_components; ++i) blocks += ComponentBlocks(mInfo.comp_info[i].component_id);
  if (ScanBlocks() > std::max(kMaxPasses * blocks, kMinScanBlocks)) return false;
  return mInfo.arith_code || blocks <= uint64_t{mSource.bytes_in_buffer} * 8;
}

// A picture whose first scan leaves out a component comes in several scans, as a progressive one
// does: libjpeg then keeps every coefficient of every component, in whole units of its sampling.
uint64_t JpegReader::DecodeBytes() const {
  uint64_t bytes = kImageTargetPixelBytes * mInfo.image_width * mInfo.image_height +
                   kRowBytesPerSide * (uint64_t{mInfo.image_width} + mInfo.image_height);
  if (!mInfo.progressive_mode && mInfo.comps_in_scan >= mInfo.num_components) return bytes;
  for (int i = 0; i < mInfo.num_components; ++i) {
    const jpeg_component_info& c = mInfo.comp_info[i];
    const uint64_t columns = (uint64_t{c.width_in_blocks} + c.h_samp_factor - 1) / c.h_samp_factor * c.h_samp_factor;
    const uint64_t rows = (uint64_t{c.height_in_blocks} + c.v_samp_factor - 1) / c.v_samp_factor * c.v_samp_factor;
    bytes += columns * rows * kCoefficientBlockBytes;
  }
  return bytes;
}

uint64_t JpegReader::ComponentBlocks(int componentId) const {
  for (int i = 0; i < mInfo.num_components; ++i) {
    const jpeg_component_info& component = mInfo.comp_info[i];
    if (component.component_id == componentId) {
      return uint64_t{component.width_in_blocks} * component.height_in_blocks;
    }
  }
  return 0;
}

// The blocks all scans go over: the first scan's, read by libjpeg, and those of every scan
// header found by walking the rest of the data (entropy-coded bytes up to the next marker,
// marker segments by their lengths) up to the end of the image.
uint64_t JpegReader::ScanBlocks() const {
  uint64_t blocks = 0;
  for (int i = 0; i < mInfo.comps_in_scan; ++i) blocks += ComponentBlocks(mInfo.cur_comp_info[i]->component_id);
  const JOCTET* p = mSource.next_input_byte;
  const JOCTET* const end = p + mSource.bytes_in_buffer;
  while (end - p >= 2) {
    if (p[0] != 0xFF) {  // coded data
      const void* next = std::memchr(p, 0xFF, static_cast<size_t>(end - p));
      p = next != nullptr ? static_cast<const JOCTET*>(next) : end;
      continue;
    }
    if (p[1] == 0x00 || (p[1] >= 0xD0 && p[1] <= 0xD7)) {  // a stuffed byte or a restart marker
      p += 2;
      continue;
    }
    if (p[1] == 0xFF) {  // fill before a marker
      ++p;
      continue;
    }
    const int marker = p[1];
    p += 2;
    if (marker == 0xD9 || end - p < 2) break;
    const size_t length = size_t{p[0]} << 8 | p[1];
    if (length < 2 || length > static_cast<size_t>(end - p)) break;
    if (marker == 0xDA && length >= 3) {
      for (size_t i = 0; i < p[2] && 4 + 2 * i <= length; ++i) blocks += ComponentBlocks(p[3 + 2 * i]);
    }
    p += length;
  }
  return blocks;
}

bool JpegReader::Decode(FI_DecodeImageInfo* target) {
  if (mInfo.out_color_space != JCS_GRAYSCALE && mInfo.out_color_space != JCS_RGB) return false;
  if (setjmp(mErrors.mJump)) return false;
  if (!jpeg_start_decompress(&mInfo)) return false;
  return Scan(target);
}

bool JpegReader::Scan(FI_DecodeImageInfo* target) {
  const size_t rowBytes = static_cast<size_t>(mInfo.output_width) * mInfo.output_components;
  mRow.reset(static_cast<JSAMPLE*>(std::malloc(rowBytes)));
  if (!mRow) return false;
  const bool grey = mInfo.output_components == 1;
  while (mInfo.output_scanline < mInfo.output_height) {
    JSAMPROW row = mRow.get();
    if (jpeg_read_scanlines(&mInfo, &row, 1) == 0) break;
    unsigned char* dst = target->mPixels + static_cast<size_t>(mInfo.output_scanline - 1) * target->mStride;
    if (grey) {
      StoreRow(dst, mInfo.output_width, target->mFormat,
               [row](uint32_t x) { return 0xFF000000u | (uint32_t{row[x]} * 0x010101u); });
    } else {
      StoreRow(dst, mInfo.output_width, target->mFormat, [row](uint32_t x) {
        const JSAMPLE* p = row + 3 * static_cast<size_t>(x);
        return 0xFF000000u | (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
      });
    }
  }
  return mInfo.output_scanline == mInfo.output_height;
}
}  // namespace

int GetJpegInfo(const FI_ImageData* data, FI_ImageInfo* info) {
  if (data == nullptr || data->mData == nullptr || info == nullptr) return 0;
  JpegReader reader(data);
  if (!reader.ReadHeader()) return 0;
  info->mWidth = static_cast<uint16_t>(reader.mInfo.image_width);
  info->mHeight = static_cast<uint16_t>(reader.mInfo.image_height);
  info->mAlpha = 0;
  return 1;
}

int DecodeJpegImage(const FI_ImageData* data, FI_DecodeImageInfo* target) {
  if (data == nullptr || data->mData == nullptr || target == nullptr || target->mPixels == nullptr) return 0;
  JpegReader reader(data);
  return reader.ReadHeader() && reader.Decode(target) ? 1 : 0;
}
