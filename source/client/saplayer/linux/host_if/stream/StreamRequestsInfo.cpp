// The process-wide record of stream requests and their status cells.
#include "stream/StreamRequestsInfo.h"

// Maps each request pointer to a status cell it owns on the heap; removing the entry frees the
// cell.
std::map<StreamRequest*, int*> StreamRequestsInfo::m_StreamRequests;
StreamRequest* StreamRequestsInfo::m_LatestStreamRequest = nullptr;
int StreamRequestsInfo::m_LatestStreamRequestStatus = 0;

void StreamRequestsInfo::AddStreamRequest(StreamRequest* request) {
  // For a new request, operator[] inserts a null cell, which is safe to delete; adding a request
  // again replaces its old cell, so the map holds one cell per pointer and the status restarts at
  // 0.
  int*& cell = m_StreamRequests[request];
  delete cell;
  cell = new int(0);
  m_LatestStreamRequest = request;
  m_LatestStreamRequestStatus = 0;
}

void StreamRequestsInfo::RemoveStreamRequest(StreamRequest* request) {
  auto found = m_StreamRequests.find(request);
  if (found == m_StreamRequests.end()) return;
  delete found->second;
  m_StreamRequests.erase(found);
}

void StreamRequestsInfo::SetRequestStatus(StreamRequest* request, int status) {
  auto found = m_StreamRequests.find(request);
  if (found == m_StreamRequests.end()) return;
  *found->second = status;
  // The latest-status copy follows only the request added last; a request that has been removed is
  // not found, so nothing changes.
  if (request == m_LatestStreamRequest) m_LatestStreamRequestStatus = status;
}

int StreamRequestsInfo::GetStreamRequestStatus(StreamRequest* request) {
  auto found = m_StreamRequests.find(request);
  // A request that was never added, or has been removed, reads as 11.
  return found != m_StreamRequests.end() ? *found->second : 11;
}
