// Network stream hosts: what the player's percent-encoded host may decode to.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "stream/StreamFileRequest.h"
#include "stream/StreamNetRequest.h"

TEST(StreamHost, OnlyAHostAloneIsAllowed) {
  struct Row {
    const char* host;
    bool allowed;
  };
  const std::vector<Row> rows = {
      {"127.0.0.1", true},
      {"localhost", true},
      {"media-server.example", true},
      {"%6Cocalhost", true},  // decoded, still a host
      {"[::1]", true},        // the colons of a bracketed IPv6 address
      {"[::ffff:127.0.0.1]", true},
      {"127.0.0.1:8080", false},
      {"127.0.0.1%3A8080", false},
      {"trusted.example%40127.0.0.1", false},
      {"host%2Fpath", false},
      {"host%3Fquery", false},
      {"host%23fragment", false},
      {"host%5Cpath", false},
      {"host%2541", false},  // a second round of decoding would make it another host
      {"host%00.example", false},
      {"media server.example", false},
      {"media%20server.example", false},
      {"host%0D%0AX-Injected: 1", false},
      {"ho%7Fst", false},
      {"[::1]:8080", false},
      {"[::1]%40host", false},
      {"[fe80::1%25eth0]", false},
  };
  for (const Row& row : rows) EXPECT_EQ(row.allowed, StreamNetRequest::HostAllowed(row.host)) << row.host;
}

TEST(StreamHost, OnlyAPathThatEndsTheHostIsAllowed) {
  struct Row {
    const char* path;
    bool allowed;
  };
  const std::vector<Row> rows = {
      {nullptr, true},
      {"", true},
      {"/", true},
      {"/echo/a b?x=1#f", true},
      {"?x=1", true},
      {"#top", true},
      {"/@127.0.0.1/x", true},  // past the first '/', an '@' is the path's own
      {"@127.0.0.1/x", false},
      {":8080@127.0.0.1/x", false},
      {".other.example/", false},
      {"\\@127.0.0.1/", false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(row.allowed, StreamNetRequest::PathAllowed(row.path)) << (row.path != nullptr ? row.path : "null");
  }
}

// The count of decoded bytes reaches past a decoded NUL.
TEST(StreamHost, DecodingCountsEveryByte) {
  const char* in = "a%00b%41%zz%4";
  std::string out(strlen(in) + 1, '\0');
  const size_t n = StreamFileRequest::DecodeURLToLocal(&out[0], in);
  EXPECT_EQ(std::string("a\0bA%zz%4", 9), out.substr(0, n));
}
