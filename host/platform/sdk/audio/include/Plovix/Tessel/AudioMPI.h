// SDK audio service: starting, stopping and pausing sounds, and their done message.
#pragma once
#include "Plovix/Tessel/EventMPI.h"

namespace Plovix {
namespace Tessel {

// Audio ids travel in 32-bit words; kNoAudioID (-1) means no sound.
typedef uint32_t tAudioID;
const tAudioID kNoAudioID = 0xFFFFFFFFu;
typedef unsigned long tAudioPayload;
typedef unsigned long tAudioOptionsFlags;
typedef unsigned long tAudioPriorityPolicy;

// Sent to a sound's listener when the sound ends (type kAudioCompleted).
class TESSEL_API CAudioEventMessage : public IEventMessage {
 public:
  CAudioEventMessage(tAudioID id, tAudioPayload payload);
  tAudioID GetAudioID() const;
  tAudioPayload GetPayload() const;
  IEventMessage* Clone() const override;

 private:
  tAudioID mId;
  tAudioPayload mPayload;
};

// Streaming form: a header (type 1 is 16-bit stereo PCM at the given rate, delivered in
// fragments of dataSize bytes) and a render callback that fills `frames` stereo frames on the
// audio thread; it answers 0 to end the stream.
struct tAudioHeader {
  uint32_t offsetToData;
  uint16_t type;
  uint16_t sampleRate;
  uint32_t dataSize;
};
typedef int (*tGetStereoAudioStreamFcn)(unsigned short frames, short* stereoOut);

class TESSEL_API CAudioMPI {
 public:
  // The listener, if any, hears the ends of the sounds started without one of their own.
  explicit CAudioMPI(const IEventListener* listener = nullptr);
  ~CAudioMPI();

  // A path without a leading '/' names a file of the resource folder.
  tErrType SetAudioResourcePath(const Glib::ustring& path);
  Glib::ustring GetAudioResourcePath() const;
  tAudioID StartAudio(const Glib::ustring& path, tAudioPayload payload, tAudioOptionsFlags flags);
  tAudioID StartAudio(const Glib::ustring& path, unsigned char volume, unsigned char priority, signed char pan,
                      const IEventListener* listener, tAudioPayload payload, tAudioOptionsFlags flags);
  tAudioID StartAudio(tAudioHeader* header, void* buffer, tGetStereoAudioStreamFcn callback, unsigned char volume,
                      unsigned char priority, signed char pan, const IEventListener* listener, tAudioPayload payload,
                      tAudioOptionsFlags flags);
  bool IsAudioPlaying(unsigned long id);
  bool IsAudioPlaying();
  tErrType StopAudio(unsigned long id, unsigned char suppressDoneMsg);
  tErrType StopAllAudio();
  tErrType PauseAudioSystem();
  tErrType ResumeAudioSystem();
  tErrType PauseAllAudio();
  tErrType ResumeAllAudio();
  tErrType SetAudioEventListener(unsigned long id, IEventListener* listener);
  tErrType SetPriorityPolicy(tAudioPriorityPolicy policy);
  tErrType SetSpeakerEqualizer(unsigned char enable);
  // The volume every sound plays at, 0 to 100; one for the whole device.
  tErrType SetMasterVolume(unsigned char volume);
  unsigned char GetMasterVolume() const;

 private:
  const IEventListener* mListener;
};

}  // namespace Tessel
}  // namespace Plovix
