// Plays one full-screen video (with an optional sound track) on a display surface of its own,
// fitted to the screen with its aspect ratio kept; the spare bands are black on a background
// surface that every CVideoPlayback of the process shares.
#pragma once
#include <glibmm/ustring.h>

#include <SparvoBase/SparvoBaseExport.h>
#include "Plovix/Tessel/DisplayMPI.h"
#include "Plovix/Tessel/KernelMPI.h"
#include "Plovix/Tessel/VideoMPI.h"

class SPARVOBASE_API CVideoPlayback {
 public:
  // Nothing shown until Start.
  CVideoPlayback();
  // The surfaces must have been released with End.
  ~CVideoPlayback();
  CVideoPlayback(const CVideoPlayback&) = delete;
  CVideoPlayback& operator=(const CVideoPlayback&) = delete;

  // An empty audio path plays the video without a separate sound track.
  void Start(const Glib::ustring& video, const Glib::ustring& audio);
  // Stops the video and removes the background and video surfaces.
  void End();
  // Stops the video; the surfaces stay.
  void StopVideo();
  void PauseVideo();
  void ResumeVideo();
  // While true it sleeps 10 ms first, so that a caller polling in a loop leaves the decoder time.
  bool IsVideoPlaying();
  Plovix::Tessel::tDisplayHandle GetDisplayHandle() const { return mVideoSurface; }
  // Passed to the video service with the next Start (false until set).
  void SetLoop(bool loop) { mLoop = loop; }

 private:
  Plovix::Tessel::CDisplayMPI mDisplayMPI;
  Plovix::Tessel::CVideoMPI mVideoMPI;
  Plovix::Tessel::tDisplayHandle mVideoSurface;
  Plovix::Tessel::tVideoHndl mCurrentVideo;
  Plovix::Tessel::tVideoSurf mSurf;
  Glib::ustring mVideoPath;
  Glib::ustring mAudioPath;
  Plovix::Tessel::CKernelMPI mKernelMPI;
  bool mLoop;
};
