// Network stream tests: the curl command line as the oracle against the same server, and
// files of the test's own folder.
#pragma once
#include <string>

struct CurlResult {
  int exit = -1;
  std::string body;
  std::string headers;  // the last header block as curl dumped it
  // The value of a header in that block (name ignoring case); "(null)" when absent.
  std::string Header(const std::string& name) const;
};

// Fetches the URL with the curl program; follow: like -L.
CurlResult CurlFetch(const std::string& url, bool follow = false);
std::string ReadHostFile(const std::string& path);
void WriteHostFile(const std::string& path, const std::string& data);
// A folder of the test's own on this machine (inside the test's device root).
std::string ScratchDir();
