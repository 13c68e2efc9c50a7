// URL-stream tests: a test player whose stream callbacks record everything the layer tells it
// and hand buffers back by a settable policy, a URL-to-record builder, and a tick pump.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "SIPlayerURLStreams.h"
#include "TestPlayer.h"

struct StreamEvent {
  char kind;  // 'o' opened, 'u' final URL, 'd' data, 'c' closed
  unsigned short id;
  std::string text;  // final URL, or the data handed over
  int a = 0;         // closed: success; final URL: the client's answer
  int b = 0;         // closed: status
};

// What a URL string becomes for the player: scheme, host, port, path and the request's extras.
struct StreamURL {
  explicit StreamURL(const std::string& url);
  std::string scheme, host, path;
  uint16_t port = 0;
  std::string post;
  bool hasPost = false;
  const char* contentType = nullptr;
  uint16_t amf = 0;
  std::string version = "TEST 9,1,0,0";
  FI_URLStreamInfo Info() const;
};

class StreamPlayer {
 public:
  explicit StreamPlayer(uint32_t bufferSize = 4096, uint32_t mode = 0);
  ~StreamPlayer();

  short Open(const StreamURL& url, unsigned short id);
  short Open(const std::string& url, unsigned short id) { return Open(StreamURL(url), id); }
  void Tick() { mPlayer.Tick(); }
  // Ticks (1 ms apart) until the predicate holds; false only when it never does (a hang).
  bool PumpUntil(const std::function<bool()>& done);
  bool PumpUntilClosed(unsigned short id);

  const StreamEvent* Closed(unsigned short id) const;  // null while not closed
  std::vector<StreamEvent> Of(unsigned short id) const;
  std::string Kinds(unsigned short id) const;                     // e.g. "oudddc"; runs of 'd' kept
  std::string Data(unsigned short id) const;                      // everything handed over
  std::string Header(unsigned short id, const char* name) const;  // "(null)" when absent
  FI_NetworkBufferInfo* BufferOf(unsigned short id);

  TestPlayer mPlayer;
  SI_StreamCallbacks mCallbacks;
  uint32_t mBufferSize;
  uint32_t mMode;
  bool mOpenGivesBuffer = true;
  bool mDataGivesBuffer = true;
  int16_t mOpenFlag = 0;
  // When set, sees each buffer handed over in place of the record keeping it: its data event
  // then carries the count alone (in `a`).
  std::function<void(unsigned short, const unsigned char*, size_t)> mOnData;
  std::vector<StreamEvent> mEvents;
  std::map<unsigned short, std::map<std::string, std::string>> mHeaders;
  std::map<unsigned short, std::unique_ptr<FI_NetworkBufferInfo>> mBuffers;
  std::map<unsigned short, std::vector<unsigned char>> mMemory;
  static StreamPlayer* sCurrent;
};
