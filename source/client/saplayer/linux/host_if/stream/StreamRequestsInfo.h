// A process-wide record of stream requests and their status cells (kept for the player's
// tooling; the layer itself does not consult it).
#pragma once
#include <map>

class StreamRequest;

class StreamRequestsInfo {
 public:
  static void AddStreamRequest(StreamRequest* request);  // status 0; becomes the latest
  static void RemoveStreamRequest(StreamRequest* request);
  static void SetRequestStatus(StreamRequest* request, int status);
  static int GetStreamRequestStatus(StreamRequest* request);  // 11 when unknown

  static std::map<StreamRequest*, int*> m_StreamRequests;
  static StreamRequest* m_LatestStreamRequest;
  static int m_LatestStreamRequestStatus;
};
