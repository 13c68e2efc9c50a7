// Reading title paths and launch strings (see LaunchPath.h).
#include "internal/LaunchPath.h"

#include <cstdio>
#include <cstdlib>

namespace launchpath {

// Returns the text from the last dot up to the first '?' after it, or "" when there is no dot.
// "a/b.swf?x=1" gives ".swf". A dot inside the query counts too: "a?v=1.2" gives ".2".
std::string Extension(const std::string& path) {
  const std::string::size_type dot = path.rfind('.');
  if (dot == std::string::npos) return "";
  const std::string::size_type mark = path.find('?', dot);
  return path.substr(dot, mark == std::string::npos ? std::string::npos : mark - dot);
}

// Splits at the first '?': "p?a=1" gives "p" and "a=1". Without a '?', before is the whole path
// and query is empty.
void SplitQuery(const std::string& path, std::string& before, std::string& query) {
  const std::string::size_type mark = path.find('?');
  before = path.substr(0, mark);
  query = mark == std::string::npos ? "" : path.substr(mark + 1);
}

// The trailing slash is kept: "a/b/c.swf" gives "a/b/". A name with no slash gives "".
std::string Folder(const std::string& path) {
  const std::string::size_type slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// Pairs are split at '=' and '&'. Unknown keys are skipped, and the last value of a repeated key
// wins. An offset that strtol cannot read becomes 0.
tTutorialLaunchData ParseTutorialQuery(const std::string& text) {
  tTutorialLaunchData record{"", "", 0};
  std::string::size_type start = 0;
  while (start < text.size()) {
    const std::string::size_type equals = text.find('=', start);
    if (equals == std::string::npos) break;  // a key without a value ends the text
    const std::string::size_type amp = text.find('&', equals + 1);
    const std::string key = text.substr(start, equals - start);
    const std::string value = text.substr(equals + 1, amp == std::string::npos ? std::string::npos : amp - equals - 1);
    if (key == "tutorialId") {
      record.tutorialId = value;
    } else if (key == "customSpellingWord") {
      record.customSpellingWord = value;
    } else if (key == "offsetIntoCustomSpellingWord") {
      record.offsetIntoCustomSpellingWord = static_cast<int32_t>(strtol(value.c_str(), nullptr, 10));
    }
    if (amp == std::string::npos) break;
    start = amp + 1;
  }
  return record;
}

std::string WithFpsMult(const std::string& query, long value) {
  return query + (query.empty() ? "" : "&") + "FlashFPSMult=" + std::to_string(value);
}

std::string ProductKey(unsigned long productId) {
  char key[16];
  // The id is masked to 32 bits, so the key is always "0x" plus eight uppercase hex digits, which
  // fits in the buffer.
  snprintf(key, sizeof(key), "0x%08X", static_cast<unsigned>(productId & 0xFFFFFFFFu));
  return key;
}

}  // namespace launchpath
