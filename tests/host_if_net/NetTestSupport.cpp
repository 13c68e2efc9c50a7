// Network stream tests: the curl oracle and scratch files.
#include "NetTestSupport.h"

#include <sys/stat.h>
#include <fstream>
#include <sstream>

#include "ChildProcess.h"
#include "DeviceRootEnvironment.h"

// Returns the whole file unchanged. A file that cannot be opened gives an empty string.
std::string ReadHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteHostFile(const std::string& path, const std::string& data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << data;
}

std::string ScratchDir() {
  const std::string dir = pxtest::Root() + "/scratch";
  // mkdir failing because the folder already exists is ignored.
  mkdir(dir.c_str(), 0755);
  return dir;
}

CurlResult CurlFetch(const std::string& url, bool follow) {
  const std::string dir = ScratchDir();
  CurlResult r;
  // The file names are fixed, so each call overwrites the previous result.
  std::vector<std::string> argv = {"/usr/bin/curl", "-s", "-D", dir + "/curl.headers", "-o", dir + "/curl.body"};
  if (follow) argv.push_back("-L");
  argv.push_back(url);
  r.exit = ChildProcess::Run(argv);
  r.body = ReadHostFile(dir + "/curl.body");
  const std::string all = ReadHostFile(dir + "/curl.headers");
  // With -L, curl dumps the head of every response in turn, so the last "HTTP/" marks the final
  // response's head.
  const size_t last = all.rfind("HTTP/");
  r.headers = last != std::string::npos ? all.substr(last) : all;
  return r;
}

std::string CurlResult::Header(const std::string& name) const {
  std::string lowerHeaders = headers;
  // The leading '\n' keeps a match off the status line and off name suffixes. The value is cut
  // from the original-case text up to '\r': "Content-Type: text/plain\r\n" gives "text/plain".
  std::string key = "\n" + name + ": ";
  for (char& c : lowerHeaders) c = static_cast<char>(tolower(c));
  for (char& c : key) c = static_cast<char>(tolower(c));
  const size_t at = lowerHeaders.find(key);
  if (at == std::string::npos) return "(null)";
  const size_t start = at + key.size();
  return headers.substr(start, headers.find('\r', start) - start);
}
