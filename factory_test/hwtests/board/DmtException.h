// CDmtException: raised by the power test when its GPIO set-up fails, and caught by the
// test's own activation; the only exception of the program.
#pragma once
#include <glibmm/ustring.h>

class CDmtException {
 public:
  explicit CDmtException(const Glib::ustring& message) : mMessage(message) {}
  const Glib::ustring& Message() const { return mMessage; }

 private:
  Glib::ustring mMessage;
};
