// SDK video service: probing and playing videos into a surface.
#pragma once
#include "Plovix/Tessel/EventMPI.h"

namespace Plovix {
namespace Tessel {

typedef unsigned long tVideoHndl;
const tVideoHndl kInvalidVideoHndl = 0;

// The surface a video is drawn into.
struct tVideoSurf {
  int width;
  int height;
  int pitch;
  unsigned char* buffer;
  tPixelFormat format;
};

struct tVideoInfo {
  unsigned long width;
  unsigned long height;
  unsigned long fps;
};

class TESSEL_API CVideoMPI {
 public:
  CVideoMPI();
  ~CVideoMPI();
  // Opens a video without playing it, to ask for its size.
  tVideoHndl StartVideo(const Glib::ustring& path);
  tVideoHndl StartVideo(const Glib::ustring& path, tVideoSurf* surf, unsigned char loop, IEventListener* listener);
  tVideoHndl StartVideo(const Glib::ustring& path, const Glib::ustring& audioPath, tVideoSurf* surf, unsigned char loop,
                        IEventListener* listener);
  tErrType GetVideoInfo(unsigned long video, tVideoInfo* info);
  tVideoHndl GetCurrentVideoHandle();
  bool IsVideoPlaying(unsigned long video);
  bool IsVideoPaused(unsigned long video);
  tErrType PauseVideo(unsigned long video);
  tErrType ResumeVideo(unsigned long video);
  tErrType StopVideo(unsigned long video);
};

}  // namespace Tessel
}  // namespace Plovix
