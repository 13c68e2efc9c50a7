// Audio service stand-in: sounds with virtual durations, done events posted from an audio
// thread, recorded starts and the pause state.
#include "Plovix/Tessel/AudioMPI.h"

#include <unistd.h>

#include "AudioState.h"
#include "AudioStreams.h"
#include "pxos/FileSystem.h"

namespace Plovix {
namespace Tessel {

using Host::AudioState;

// The message's type is always kAudioCompleted; it carries the id and payload the sound was
// started with.
CAudioEventMessage::CAudioEventMessage(tAudioID id, tAudioPayload payload)
    : IEventMessage(kAudioCompleted), mId(id), mPayload(payload) {}
tAudioID CAudioEventMessage::GetAudioID() const { return mId; }
tAudioPayload CAudioEventMessage::GetPayload() const { return mPayload; }
IEventMessage* CAudioEventMessage::Clone() const { return new CAudioEventMessage(*this); }

CAudioMPI::CAudioMPI(const IEventListener* listener) : mListener(listener) {}
CAudioMPI::~CAudioMPI() {}

// The path lives in the shared AudioState, so every CAudioMPI sees the last one set; it is stored
// unchecked.
tErrType CAudioMPI::SetAudioResourcePath(const Glib::ustring& path) {
  AudioState& s = AudioState::Instance();
  std::lock_guard<std::mutex> g(s.mLock);
  s.mResourcePath = path.raw();
  return kNoErr;
}

Glib::ustring CAudioMPI::GetAudioResourcePath() const {
  AudioState& s = AudioState::Instance();
  std::lock_guard<std::mutex> g(s.mLock);
  return s.mResourcePath;
}

// Plays at volume 100, priority 1 and pan 0, with this object's listener, which may be null.
tAudioID CAudioMPI::StartAudio(const Glib::ustring& path, tAudioPayload payload, tAudioOptionsFlags flags) {
  return StartAudio(path, 100, 1, 0, mListener, payload, flags);
}

tAudioID CAudioMPI::StartAudio(const Glib::ustring& path, unsigned char volume, unsigned char priority, signed char pan,
                               const IEventListener* listener, tAudioPayload payload, tAudioOptionsFlags flags) {
  std::string file = path.raw();
  // A relative path is joined to the resource folder, adding a '/' when missing: folder "snd" and
  // path "a.wav" give "snd/a.wav". An empty folder or an empty path leaves the path as it is.
  if (!file.empty() && file[0] != '/') {
    std::string folder = GetAudioResourcePath().raw();
    if (!folder.empty() && folder.back() != '/') folder += '/';
    file = folder + file;
  }
  // Only the resolved file's readability is checked; an unreadable one is still recorded as a
  // start but gets kNoAudioID.
  const bool readable = pxos::Access(file.c_str(), R_OK) == 0;
  // The record and the duration lookup use the path as passed in, not the resolved one; AudioState
  // fills in the id.
  Host::AudioStart start{kNoAudioID, path.raw(), volume, priority, pan, listener, payload, flags};
  return AudioState::Instance().Start(start, readable);
}

tAudioID CAudioMPI::StartAudio(tAudioHeader* header, void* buffer, tGetStereoAudioStreamFcn callback,
                               unsigned char volume, unsigned char priority, signed char pan,
                               const IEventListener* listener, tAudioPayload payload, tAudioOptionsFlags flags) {
  // The stream form is handled wholly by AudioStreams, whose ids the other calls tell apart with
  // IsStreamID.
  return Host::AudioStreams::Instance().Start(header, buffer, callback, volume, priority, pan, listener, payload,
                                              flags);
}

bool CAudioMPI::IsAudioPlaying(unsigned long id) {
  // The id is cut to 32 bits before the check; stream ids go to AudioStreams, all others to
  // AudioState.
  if (Host::AudioStreams::IsStreamID(static_cast<tAudioID>(id))) {
    return Host::AudioStreams::Instance().IsPlaying(static_cast<tAudioID>(id));
  }
  return AudioState::Instance().IsPlaying(static_cast<tAudioID>(id));
}
// Looks only at the file sounds of AudioState; a playing stream does not make this true.
bool CAudioMPI::IsAudioPlaying() { return AudioState::Instance().AnyPlaying(); }

// The suppress flag is not read, so a stopped sound with a listener still gets its done message. A
// file-sound id that is not playing gives kInvalidParamErr but is still recorded as stopped.
tErrType CAudioMPI::StopAudio(unsigned long id, unsigned char) {
  if (Host::AudioStreams::IsStreamID(static_cast<tAudioID>(id))) {
    return Host::AudioStreams::Instance().Stop(static_cast<tAudioID>(id)) ? kNoErr : kInvalidParamErr;
  }
  return AudioState::Instance().Stop(static_cast<tAudioID>(id)) ? kNoErr : kInvalidParamErr;
}
// Ends only the file sounds; each one with a listener queues its done message.
tErrType CAudioMPI::StopAllAudio() {
  AudioState::Instance().StopAll();
  return kNoErr;
}
tErrType CAudioMPI::PauseAudioSystem() {
  AudioState::Instance().Hold(AudioState::kSystem, true);
  return kNoErr;
}
tErrType CAudioMPI::ResumeAudioSystem() {
  AudioState::Instance().Hold(AudioState::kSystem, false);
  return kNoErr;
}
tErrType CAudioMPI::PauseAllAudio() {
  AudioState::Instance().Hold(AudioState::kAll, true);
  return kNoErr;
}
tErrType CAudioMPI::ResumeAllAudio() {
  AudioState::Instance().Hold(AudioState::kAll, false);
  return kNoErr;
}
tErrType CAudioMPI::SetAudioEventListener(unsigned long id, IEventListener* listener) {
  return AudioState::Instance().SetListener(static_cast<tAudioID>(id), listener) ? kNoErr : kInvalidParamErr;
}
// The policy is only stored, for PriorityPolicy() to report.
tErrType CAudioMPI::SetPriorityPolicy(tAudioPriorityPolicy policy) {
  AudioState::Instance().SetPolicy(static_cast<long>(policy));
  return kNoErr;
}
tErrType CAudioMPI::SetSpeakerEqualizer(unsigned char enable) {
  AudioState::Instance().Equalizer(enable != 0);
  return kNoErr;
}

}  // namespace Tessel
}  // namespace Plovix
