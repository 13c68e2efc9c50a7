// OSS output: open and configure the device, write when it has room, and the interval alarm.
#include "sound/UnixSoundOSS.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <sys/soundcard.h>
#include <unistd.h>

#include <cerrno>

#include "pxos/FileSystem.h"
#include "util/HostOutput.h"

namespace {
const char kSource[] = "source/client/saplayer/linux/host_if/unixsoundoss";
// Reports through HostAssert with this file's source tag and the line the caller passes.
void Assert(const char* condition, int line) { HostAssert(0x200, condition, kSource, line); }
}  // namespace

UnixSoundOSS::UnixSoundOSS(void* owner) : mOwner(owner) {}

UnixSoundOSS::~UnixSoundOSS() { CloseDevice(); }

// Opens the path write-only and non-blocking, then sets channels, rate and the 16-bit
// little-endian format in that order. Channels and rate keep what the driver returned, which may
// differ from the request. Any failing step closes the device and returns 0, and fragment is only
// logged.
int UnixSoundOSS::OpenDevice(int channels, int sampleSize, int rate, int fragment, const char* path) {
  HostOutput("requested:  channels:%d, sampleSize:%d, sampleRate:%d fragmentSize = %d\n", channels, sampleSize, rate,
             fragment);
  mDevice = path != nullptr ? pxos::Open(path, O_WRONLY | O_NONBLOCK) : -1;
  if (mDevice < 0) {
    HostOutput("Device Failed to open :\n");
    return 0;
  }
  int value = channels;
  if (ioctl(mDevice, SNDCTL_DSP_CHANNELS, &value) < 0) {
    HostOutput("Failed to set Channels\n");
    CloseDevice();
    return 0;
  }
  mChannels = value;
  value = rate;
  if (ioctl(mDevice, SNDCTL_DSP_SPEED, &value) < 0) {
    HostOutput("Failed to set Speed\n");
    CloseDevice();
    return 0;
  }
  mRate = value;
  // Only 16-bit samples are handled: another size asserts, and the device is still set to 16-bit.
  if (sampleSize != 16) Assert("!\"no 16\"", 71);
  value = AFMT_S16_LE;
  if (ioctl(mDevice, SNDCTL_DSP_SETFMT, &value) < 0) {
    HostOutput("Failed to set sample size\n");
    CloseDevice();
    return 0;
  }
  mSampleSize = 16;
  if (ioctl(mDevice, SNDCTL_DSP_GETBLKSIZE, &value) < 0) {
    HostOutput("Failed to set sample size\n");
    CloseDevice();
    return 0;
  }
  HostOutput("received:  channels:%d, sampleSize:%d, sampleRate:%d\n", mChannels, mSampleSize, mRate);
  // For 2 channels at 44100 Hz this is 16 * 2 * 44100 = 1411200.
  mBytesPerSecond = mSampleSize * mChannels * mRate;
  return 1;
}

// Returns 0 when nothing is open, otherwise 1 when close succeeded. The descriptor is dropped
// either way, so a second call returns 0.
int UnixSoundOSS::CloseDevice() {
  if (mDevice < 0) return 0;
  int result = close(mDevice) == 0 ? 1 : 0;
  mDevice = -1;
  return result;
}

int UnixSoundOSS::Pause() { return CloseDevice(); }

// Reopens the fixed device with the settings kept from the last open; an open device is left as it
// is.
int UnixSoundOSS::Resume() {
  if (mDevice >= 0) return 1;
  return OpenDevice(mChannels, mSampleSize, mRate, 0, "/dev/dsp");
}

// Writes only when the driver reports room for all the bytes; otherwise it returns 0 with nothing
// written, so the caller keeps the data. No bytes returns 1 with nothing done.
int UnixSoundOSS::FillSoundBuffer(const char* data, int bytes) {
  if (data == nullptr) return 0;
  if (bytes <= 0) return 1;
  if (mDevice < 0) return 0;
  audio_buf_info space{};
  if (ioctl(mDevice, SNDCTL_DSP_GETOSPACE, &space) < 0 || bytes > space.bytes) return 0;
  fd_set writable;
  FD_ZERO(&writable);
  // FD_SET on a descriptor at or above FD_SETSIZE would fall outside the set.
  if (mDevice >= FD_SETSIZE) return 0;
  FD_SET(mDevice, &writable);
  // With no timeout, select waits until the device can take data.
  if (select(mDevice + 1, nullptr, &writable, nullptr, nullptr) <= 0 || !FD_ISSET(mDevice, &writable)) {
    HostOutput("non select\n");
    return 0;
  }
  ssize_t written = write(mDevice, data, static_cast<size_t>(bytes));
  if (written < 0) {
    HostOutput("Write failed\n");
    return 0;
  }
  if (written != bytes) Assert("!\"Data not written completely\"", 172);
  return 1;
}

// Bytes still queued in the device, from SNDCTL_DSP_GETODELAY; -1 with an assert when no device is
// open or the query fails.
int UnixSoundOSS::GetRemainingBytes() {
  int delay = 0;
  if (mDevice < 0 || ioctl(mDevice, SNDCTL_DSP_GETODELAY, &delay) < 0) {
    Assert("!\"GETODELAY failed\\n\"", 218);
    return -1;
  }
  return delay;
}

int UnixSoundOSS::Write() {
  Assert("!\"not implemented\"", 116);
  return 0;
}

int UnixSoundOSS::GetBufferLatency() {
  Assert("!\"not implemented\"", 121);
  return 0;
}

void UnixSoundOSS::Load() {}
void UnixSoundOSS::Unload() {}
void UnixSoundOSS::PrePare() {}
void UnixSoundOSS::Avail() {}

extern "C" void sigalarm(int) {}

// The argument is ignored. SA_RESTART restarts system calls the alarm interrupts, and ualarm then
// raises SIGALRM after 50000 microseconds and every 50000 after that.
extern "C" int regtimer(int) {
  struct sigaction action {};
  action.sa_handler = sigalarm;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  if (sigaction(SIGALRM, &action, nullptr) != 0) {
    HostOutput("Error:%d\n", errno);
    return -1;
  }
  ualarm(50000, 50000);
  return 0;
}
