// CCameraTest: the camera's live picture in a window with alignment markers; a 1600 x 1200
// still, grabbed or loaded, analysed (colour chart, resolution lines), highlighted and judged;
// the result file, the CSV analysis log, saved pictures and the switch between two cameras.
#pragma once
#include <cstdint>
#include <cstdio>

#include <glibmm/ustring.h>

#include "Plovix/Tessel/CameraMPI.h"
#include "Plovix/Tessel/EventMPI.h"
#include "Plovix/Tessel/VideoMPI.h"
#include "protocol/TestProtocol.h"

class CAppConfig;

// The parameters of one edge search.
struct tEgdeDetectionPrm {
  int32_t maxNumEdges;
  int32_t expectedNumVEdges;
  int32_t expectedNumHEdges;
  int32_t vEdgePeakThreshold;
  int32_t hEdgePeakThreshold;
  int32_t edgePeakSearchRange;
  int32_t edgeWidthMax;
  int32_t sRow;
  int32_t eRow;
  int32_t sCol;
  int32_t eCol;
  int32_t minVEdgeSpacing;
  int32_t maxVEdgeSpacing;
  int32_t imageRow;
};

// What the colour chart measured of one target.
struct tRGBTestResult {
  int32_t sCol, eCol, sRow, eRow;
  int32_t points;
  int32_t avrR, avrG, avrB;
  bool pass;
};

// The test's settings from its configuration file.
struct tCameraConfig {
  int imageHoldTime = 0;
  int markerColOffset = 0;
  int markerRowOffset = 0;
  int imageType = 0;
  tEgdeDetectionPrm orgb{};
  tEgdeDetectionPrm rgb{};
  int colorLimits[3][3][3] = {};  // target, channel, (min, nominal, max)
};

extern int kWindowXPos, kWindowYPos, kWindowXWidth, kWindowYHeight;
extern bool swapRGB_;
extern bool reload_;
extern int colorLimits_[3][3][3];
extern tRGBTestResult rgbTestResult_[3];

class CCameraTest : public Plovix::Tessel::IEventListener {
 public:
  enum { kImageWidth = 1600, kImageHeight = 1200, kImagePitch = 4800, kMaxRegions = 10 };

  CCameraTest(void* displayHandle, Cdebounce* debounce);
  ~CCameraTest() override;

  int Activate();
  void Deactivate();
  Plovix::Tessel::tEventStatus Notify(const Plovix::Tessel::IEventMessage& msg) override;
  void ProcessButton();

  // Camera control.
  void CameraStart();
  void CameraStop();
  void CameraPause();
  void CameraResume();
  bool CameraPresentTest();
  void SwitchCamera();

  // Screen.
  void DisplayScreen();
  void DisplayResult(bool pass);
  void ClearDisplay();
  void DrawImageAlignmentMarkers();
  void Resume();
  void Highlight(int sCol, int eCol, int sRow, int eRow, unsigned char r, unsigned char g, unsigned char b);
  void HighlightToScale(int sCol, int eCol, int row, unsigned long colour);
  void HighlightToScale(int sCol, int eCol, int sRow, int eRow, unsigned long colour);
  int ScaleCol(int& x);
  int ScaleRow(int& y);
  bool RegisterRGBImageLayer();
  void UnRegisterRGBImageLayer();
  static bool ResizeNearestNeighbor(const Plovix::Tessel::tVideoSurf& src, Plovix::Tessel::tVideoSurf& dst,
                                    int bytesPerPixel, bool flag);
  void ClearHighlight();
  void test();

  // Pictures.
  void CaptureAndAnalyzeImage(int newChart);
  void LoadAndAnalyzeImage(int newChart);
  bool SaveImage();
  void SetNextImageFileName();
  Glib::ustring ImageFileExt() const;
  void wait(int seconds);

  // Configuration and files.
  int ReadConfigurationPrm(bool reload);
  int ReadComTestPrm(CAppConfig& config, const char* prefix, tEgdeDetectionPrm& prm);
  int ReadImageRowNum(CAppConfig& config, const char* prefix, int n, int& row);
  int ReadRGBTestPrm(CAppConfig& config);
  int ReadResTestPrm(CAppConfig& config);
  int ReadColorLinmits(CAppConfig& config);
  void LogTestResult(bool pass, const char* text);
  FILE* InitDataLog(const char* imageName, const char* suffix);
  void RemoveFile(Glib::ustring path);
  void WriteHeader(const char* text, FILE* file);
  FILE* OpenRGBDataLog();

  // Edges (one log line a scanned pixel).
  void LocateVerticalEdge_Sobel(const tEgdeDetectionPrm& prm, int32_t* magnitude, uint32_t* edges, FILE* file,
                                int& count, int row);
  int LocateHorizontalEdge_Sobel(const tEgdeDetectionPrm& prm, int column, int32_t* magnitude, uint32_t* edges,
                                 FILE* file, int& count);
  bool ExecResolutionTest(const char* imageName, FILE* file, const tEgdeDetectionPrm& region, int lineNumber);

  // Analysis.
  void ExecTest(const char* imageName);
  bool ExecRGBTest(const char* imageName, FILE* file, const tEgdeDetectionPrm& prm);
  int ComputeAvr(const unsigned char* picture, const uint32_t* vEdges, const uint32_t* hEdges, FILE* file, int k);
  int ComputeAvr(const unsigned char* picture, int sCol, int eCol, int sRow, int eRow, int target, FILE* file);
  int ComputeAvr(const unsigned char* picture, int row, const uint32_t* edges, int count, FILE* file);
  void RecordColorLimits(FILE* file);
  void ExecRGBTest_old(const char* imageName);
  void ExecRGBTest_OldColorChart(const char* imageName);

  // State, for the program's tests.
  bool testPassed() const { return mTestPassed; }
  bool readyTakePic() const { return readyTakePic_; }
  bool busy() const { return mBusy; }
  int currentCamera() const { return mCurrentCamera; }
  int photoIndex() const { return mPhotoIndex; }
  const Glib::ustring& imageFileName() const { return mImageFileName; }
  const Glib::ustring& logFilePath() const { return logFilePath_; }
  bool engMode() const { return engMode_; }
  const tCameraConfig& config() const { return mCfg; }
  const tEgdeDetectionPrm* regions() const { return mRegions; }
  int regionCount() const { return mRegionCount; }
  Plovix::Tessel::tVideoSurf& picture() { return surf_RGB; }
  Plovix::Tessel::tVideoSurf& window() { return surf_RGB_win; }
  Plovix::Tessel::tFontSurf& overlay() { return mProto.surface; }
  void* viewfinderHandle() const { return disp_YUV; }
  void* windowHandle() const { return disp_RGB_win; }
  bool windowRegistered() const { return mRgbWinRegistered; }
  void SetCurrentCamera(int camera) { mCurrentCamera = camera; }
  // Entries of an edge array: the maximum, but no more than the positions of a scan, since
  // a search records at most one edge a position.
  static int EdgeCapacity(int maxEdges) { return maxEdges < 0 ? 0 : maxEdges > kImageWidth ? kImageWidth : maxEdges; }
  // Gives the analysed picture memory (1600 x 1200 x 3) without the rest of Activate.
  bool AllocatePicture();

 private:
  void SetDebugLevels(int level);
  void PowerOff();

  CTestProtocol mProto;
  bool mTestPassed;
  Plovix::Tessel::CKernelMPI mMemory;
  Plovix::Tessel::CCameraMPI* mCamera;
  Plovix::Tessel::tVideoSurf surf_YUV;
  void* disp_YUV;
  Plovix::Tessel::tVideoSurf surf_RGB_win;
  void* disp_RGB_win;
  bool mRgbWinRegistered;
  Plovix::Tessel::tVidCapHndl mCaptureHandle;
  Plovix::Tessel::tVideoSurf surf_RGB;
  int mCurrentCamera;
  bool readyTakePic_;
  bool mBusy;
  int mPhotoIndex;
  Glib::ustring mImageFileName;
  Glib::ustring mImageFolder;
  bool mListening;
  // Configuration.
  Glib::ustring logFilePath_;
  bool engMode_;
  tCameraConfig mCfg;
  tEgdeDetectionPrm* mRegions;
  int mRegionCount;
};
