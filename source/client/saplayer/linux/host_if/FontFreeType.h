// FreeType fonts: the process-wide font engine (not built yet: Init and Clear do nothing).
#pragma once

class UnixFont;

class FontFreeType {
 public:
  static void Init() {}
  static void Clear() {}
};
