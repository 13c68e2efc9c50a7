// Font faces read through a descriptor of our own (see text/FontFile.h).
#include "text/FontFile.h"

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <new>

#include "pxos/FileSystem.h"

namespace {
// FreeType's read call: a read of `count` bytes at `offset`, or with a count of 0 a seek (0 when
// the offset lies within the file).
unsigned long ReadAt(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count) {
  if (count == 0) return offset <= stream->size ? 0 : 1;
  if (offset >= stream->size) return 0;
  if (count > stream->size - offset) count = stream->size - offset;
  const int fd = static_cast<int>(stream->descriptor.value);
  unsigned long done = 0;
  while (done < count) {
    const ssize_t n = pread(fd, buffer + done, count - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<unsigned long>(n);
  }
  return done;
}

// Called by FT_Done_Face, or by FT_Open_Face when the face does not open.
void Close(FT_Stream stream) {
  close(static_cast<int>(stream->descriptor.value));
  delete stream;
}
}  // namespace

FT_Error OpenFontFace(FT_Library library, const char* path, FT_Long index, FT_Face* face) {
  if (path == nullptr || face == nullptr) return FT_Err_Invalid_Argument;
  struct stat st;
  const int fd = pxos::OpenRegular(path, &st);
  if (fd < 0) return FT_Err_Cannot_Open_Resource;
  // FreeType takes a size of an unsigned long: a file larger than that is no font of ours.
  if (static_cast<unsigned long long>(st.st_size) > static_cast<unsigned long long>(~0ul)) {
    close(fd);
    return FT_Err_Cannot_Open_Resource;
  }
  FT_Stream stream = new (std::nothrow) FT_StreamRec();
  if (stream == nullptr) {
    close(fd);
    return FT_Err_Out_Of_Memory;
  }
  stream->size = static_cast<unsigned long>(st.st_size);
  stream->descriptor.value = fd;
  stream->read = ReadAt;
  stream->close = Close;
  FT_Open_Args args = {};
  args.flags = FT_OPEN_STREAM;
  args.stream = stream;
  return FT_Open_Face(library, &args, index, face);
}
