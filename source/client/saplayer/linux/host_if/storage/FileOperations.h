// File-system helpers of the shared-object store; every path is a device path.
#pragma once

class FileOperations {
 public:
  static long GetFileSize(const char* path);  // -1: null, empty or not there
  static long GetDirSize(const char* path);   // -1: null, empty or not there
  // Creates every missing level of the path (mode 0777); 0, or -1 on a failure other than "exists".
  static int MakeDir(const char* path);
  // Empties the folder depth first and keeps it; 0, or -1 on the first failure.
  static int RemoveDir(const char* path);
};
