// URL-stream tests: the recording player.
#include "stream/StreamTestSupport.h"

#include "WaitUntil.h"

// The free callbacks below have no parameter that leads to the player, so they reach it only
// through this pointer. The constructor sets it and the destructor clears it, so callbacks report
// to the most recently constructed StreamPlayer.
StreamPlayer* StreamPlayer::sCurrent = nullptr;

StreamURL::StreamURL(const std::string& url) {
  const size_t colon = url.find("://");
  scheme = url.substr(0, colon + 3);
  const size_t hostStart = colon + 3;
  size_t pathStart = url.find('/', hostStart);
  if (pathStart == std::string::npos) pathStart = url.size();
  host = url.substr(hostStart, pathStart - hostStart);
  path = url.substr(pathStart);
  // The port colon is searched for only in the host part, so a ':' in the path never becomes a
  // port.
  const size_t portColon = host.find(':');
  std::string lower;
  for (char c : scheme) lower += static_cast<char>(tolower(c));
  port = lower == "https://" ? 443 : lower == "ftp://" ? 21 : 80;
  if (portColon != std::string::npos) {
    port = static_cast<uint16_t>(std::stoi(host.substr(portColon + 1)));
    host = host.substr(0, portColon);
  }
}

// The record borrows pointers into this StreamURL's strings. It holds only while this object lives
// and is unchanged, which Open keeps by using it within one call.
FI_URLStreamInfo StreamURL::Info() const {
  FI_URLStreamInfo info = {};
  info.mScheme = scheme.c_str();
  info.mHost = host.c_str();
  info.mPort = port;
  info.mPath = path.c_str();
  // Post data is handed over only when hasPost is set, but the length is reported from post either
  // way.
  info.mPostData = hasPost ? post.data() : nullptr;
  info.mPostLength = static_cast<uint32_t>(post.size());
  info.mContentType = contentType;
  info.mAMF = amf;
  info.mVersion = version.c_str();
  return info;
}

namespace {
// Records the open and keeps the headers per stream id, where a later header of the same name
// overwrites an earlier one. The map entry is created even when headers is null, which lets Header
// tell "opened without that header" from "never opened". The flag and the returned buffer come
// from the player's settable policy.
FI_NetworkBufferInfo* Opened(MM_Object*, unsigned short id, FI_HTTPHeaders* headers, int16_t* flag) {
  StreamPlayer* p = StreamPlayer::sCurrent;
  p->mEvents.push_back({'o', id, "", 0, 0});
  auto& seen = p->mHeaders[id];
  for (int i = 0; headers != nullptr && i < headers->mCount; ++i) {
    seen[headers->mNames[i]] = headers->mValues[i] != nullptr ? headers->mValues[i] : "(null)";
  }
  *flag = p->mOpenFlag;
  return p->mOpenGivesBuffer ? p->BufferOf(id) : nullptr;
}

void FinalURL(MM_Object*, unsigned short id, const char* url, unsigned long answer) {
  StreamPlayer::sCurrent->mEvents.push_back({'u', id, url, static_cast<int>(answer), 0});
}

// With mOnData set, the bytes go to it and the event keeps only the count. Otherwise they are
// copied by length, so embedded NULs survive in text.
FI_NetworkBufferInfo* DataLoaded(MM_Object*, unsigned short id, FI_NetworkBufferInfo* buffer) {
  StreamPlayer* p = StreamPlayer::sCurrent;
  if (p->mOnData) {
    p->mOnData(id, buffer->mData, buffer->mCount);
    p->mEvents.push_back({'d', id, "", static_cast<int>(buffer->mCount), 0});
  } else {
    p->mEvents.push_back({'d', id, std::string(reinterpret_cast<char*>(buffer->mData), buffer->mCount), 0, 0});
  }
  return p->mDataGivesBuffer ? p->BufferOf(id) : nullptr;
}

void StreamClosed(MM_Object*, unsigned short id, int success, int status) {
  StreamPlayer::sCurrent->mEvents.push_back({'c', id, "", success, status});
}
}  // namespace

// The callback table is installed before Start, so the stream layer finds it from its first use.
StreamPlayer::StreamPlayer(uint32_t bufferSize, uint32_t mode)
    : mCallbacks{Opened, FinalURL, DataLoaded, StreamClosed}, mBufferSize(bufferSize), mMode(mode) {
  sCurrent = this;
  mPlayer.mCallbackTables[kSICallbacksStream] = &mCallbacks;
  mPlayer.Start();
}

// Stop comes before clearing sCurrent, so any callback made while stopping still finds this
// player.
StreamPlayer::~StreamPlayer() {
  mPlayer.Stop();
  sCurrent = nullptr;
}

// Each id gets one buffer, created on first request and returned again on later calls. Its memory
// is resized only at creation, so the data pointer given to the layer stays put.
FI_NetworkBufferInfo* StreamPlayer::BufferOf(unsigned short id) {
  std::unique_ptr<FI_NetworkBufferInfo>& buffer = mBuffers[id];
  if (!buffer) {
    mMemory[id].resize(mBufferSize);
    buffer.reset(new FI_NetworkBufferInfo{mMemory[id].data(), mBufferSize, 0, mMode});
  }
  return buffer.get();
}

short StreamPlayer::Open(const StreamURL& url, unsigned short id) {
  FI_URLStreamInfo info = url.Info();
  return mPlayer.mTables.url.OpenURLStream(&mPlayer.mMovie, &info, id);
}

// The predicate is checked before each tick, so a condition that already holds costs no tick.
bool StreamPlayer::PumpUntil(const std::function<bool()>& done) {
  return pxtest::WaitUntil([&] {
    if (done()) return true;
    Tick();
    return false;
  });
}

bool StreamPlayer::PumpUntilClosed(unsigned short id) {
  return PumpUntil([&] { return Closed(id) != nullptr; });
}

const StreamEvent* StreamPlayer::Closed(unsigned short id) const {
  for (const StreamEvent& e : mEvents) {
    if (e.id == id && e.kind == 'c') return &e;
  }
  return nullptr;
}

std::vector<StreamEvent> StreamPlayer::Of(unsigned short id) const {
  std::vector<StreamEvent> out;
  for (const StreamEvent& e : mEvents) {
    if (e.id == id) out.push_back(e);
  }
  return out;
}

std::string StreamPlayer::Kinds(unsigned short id) const {
  std::string kinds;
  for (const StreamEvent& e : Of(id)) kinds += e.kind;
  return kinds;
}

std::string StreamPlayer::Data(unsigned short id) const {
  std::string data;
  for (const StreamEvent& e : Of(id)) {
    if (e.kind == 'd') data += e.text;
  }
  return data;
}

// "(no headers)" means no open was recorded for the id. "(not shown)" means the stream opened but
// that header name never came.
std::string StreamPlayer::Header(unsigned short id, const char* name) const {
  auto stream = mHeaders.find(id);
  if (stream == mHeaders.end()) return "(no headers)";
  auto value = stream->second.find(name);
  return value != stream->second.end() ? value->second : "(not shown)";
}
