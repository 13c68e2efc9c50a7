// How long one request to the device daemon may take, with a seam for tests.
#pragma once

namespace SparvoInternal {
// Connect, send and reply of one request together; a daemon that is slower fails the request.
constexpr int kDaemonWaitMsecs = 2000;
// The wait in force (kDaemonWaitMsecs unless a test shortened it).
int DaemonWaitMsecs();
// Shortens the wait (tests); values outside 1..kDaemonWaitMsecs set kDaemonWaitMsecs again.
void SetDaemonWaitMsecs(int msecs);
}  // namespace SparvoInternal
