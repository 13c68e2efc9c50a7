// Local (AF_UNIX) stream sockets at device paths.
#pragma once

// Connects to the socket at `path`; the descriptor, or a negative result (the socket is
// closed). The path must be shorter than 108 characters.
int create_report_socket(const char* path);

// Listens at `path` (an old file there is removed first) with a backlog of 20; the
// descriptor or a negative result.
int create_listening_socket(const char* path);
