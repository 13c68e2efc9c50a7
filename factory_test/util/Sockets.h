// Local (AF_UNIX) stream sockets at device paths.
#pragma once

// Longest wait for the listener to take a connection (its queue may be full).
constexpr int kReportConnectMsecs = 2000;

// Connects to the socket at `path`, waiting at most kReportConnectMsecs; the descriptor, or a
// negative result (the socket is closed). The path must be shorter than 108 characters.
int create_report_socket(const char* path);
// Shortens the connect wait (tests); values outside 1..kReportConnectMsecs set it back.
void set_report_connect_msecs(int msecs);

// Listens at `path` (an old file there is removed first) with a backlog of 20; the
// descriptor or a negative result.
int create_listening_socket(const char* path);
