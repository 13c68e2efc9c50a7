// One text as one shell word, for command lines that carry paths: the data library's relaunch
// wrapper and the factory program's commands. Included by both.
#pragma once
#include <cstring>
#include <string>

namespace SparvoShell {
// Ordinary paths pass as they are; anything else is quoted, so that a folder named with spaces
// or shell punctuation stays one argument.
inline std::string ShellWord(std::string const& text) {
  bool plain = !text.empty();
  for (char c : text) {
    const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      (c != '\0' && strchr("._/-+,:=@%", c) != nullptr);
    if (!safe) {
      plain = false;
      break;
    }
  }
  if (plain) return text;
  std::string quoted("'");
  for (char c : text) {
    if (c == '\'')
      quoted += "'\\''";
    else
      quoted += c;
  }
  return quoted + "'";
}
}  // namespace SparvoShell
