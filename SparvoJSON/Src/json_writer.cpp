// OZM::FastWriter, OZM::StyledWriter and the formatting functions.
#include "json_writer.h"

#include "json_format.h"
#include "json_tree_writer.h"

namespace OZM {

// Writes the decimal digits with std::to_chars into a 16-byte buffer. The longest int, INT_MIN,
// takes 11 characters, so the buffer always has room.
Glib::ustring valueToString(int value) {
  std::string text;
  Format::AppendInt(text, value);
  return Glib::ustring(std::move(text));
}

Glib::ustring valueToString(unsigned int value) {
  std::string text;
  Format::AppendUInt(text, value);
  return Glib::ustring(std::move(text));
}

// Uses the "%.16g" form from Format::AppendReal. Unlike the document writers, infinities and NaN
// are written as to_chars spells them rather than as null, and an exponent is kept where "%.16g"
// would use one.
Glib::ustring valueToString(double value) {
  std::string text;
  Format::AppendReal(text, value);
  return Glib::ustring(std::move(text));
}

Glib::ustring valueToString(bool value) { return value ? "true" : "false"; }

// A null text gives just the two quotes. Only backslash, double quote, \n, \r and \t are escaped;
// every other byte is copied as it is.
Glib::ustring valueToQuotedString(const char* value) {
  std::string text;
  Format::AppendQuoted(text, value);
  return Glib::ustring(std::move(text));
}

namespace {

// Gives the tree walk its punctuation with no newlines or indentation. A comma comes before each
// element or member except the first, and a space always follows each member's colon.
struct CompactLayout {
  std::string& out;
  void scalar(const Value& value) { Format::AppendScalar(out, value); }
  void beginArray() { out += '['; }
  void beforeElement(bool first) {
    if (!first) out += ',';
  }
  void endArray() { out += ']'; }
  void beginObject() { out += '{'; }
  void beforeMember(bool first, const char* name) {
    if (!first) out += ',';
    Format::AppendQuoted(out, name);
    out += ": ";
  }
  void endObject() { out += '}'; }
};

// Does the same as CompactLayout, but each bracket, element and member starts a line of its own,
// prefixed by indent. indent refers to the writer's indentString_, which StyledWriter::write
// clears before each use.
struct StyledLayout {
  std::string& out;
  const std::string& indent;
  // After a blank the text stays on the current line; otherwise it starts a new one.
  void writeIndent() {
    // On an empty output the indent goes first with no newline. After "\"a\": " the last byte is a
    // blank, so the value's opening bracket stays on the member's line.
    if (!out.empty()) {
      char last = out.back();
      if (last == ' ') return;
      if (last != '\n') out += '\n';
    }
    out += indent;
  }
  void writeWithIndent(const char* text) {
    writeIndent();
    out += text;
  }
  void scalar(const Value& value) { Format::AppendScalar(out, value); }
  void beginArray() { writeWithIndent("["); }
  // The comma goes at the end of the previous line, before writeIndent starts the next one.
  void beforeElement(bool first) {
    if (!first) out += ',';
    writeIndent();
  }
  void endArray() { writeWithIndent("]"); }
  void beginObject() { writeWithIndent("{"); }
  void beforeMember(bool first, const char* name) {
    if (!first) out += ',';
    writeIndent();
    Format::AppendQuoted(out, name);
    out += ": ";
  }
  void endObject() { writeWithIndent("}"); }
};

}  // namespace

FastWriter::FastWriter() {}

FastWriter::~FastWriter() {}

Glib::ustring FastWriter::write(const Value& root) {
  std::string text;
  CompactLayout layout{text};
  WriteTree(root, layout);
  // Each document ends in exactly one newline.
  text += '\n';
  // The text goes to the caller as it is; keeping a second copy here would only cost a copy.
  document_.clear();
  return Glib::ustring(std::move(text));
}

StyledWriter::StyledWriter() {}

StyledWriter::~StyledWriter() {}

Glib::ustring StyledWriter::write(const Value& root) {
  // Cleared first so every call starts from the same indentation, whatever a previous call left in
  // it.
  indentString_.clear();
  std::string text;
  StyledLayout layout{text, indentString_.raw()};
  WriteTree(root, layout);
  text += '\n';
  // document_ keeps this result, and the caller receives its own copy of it.
  document_ = std::move(text);
  return document_;
}

// Turns both "\r\n" and a lone "\r" into "\n", so "a\r\nb\rc" becomes "a\nb\nc".
Glib::ustring StyledWriter::normalizeEOL(const Glib::ustring& text) {
  const std::string& in = text.raw();
  std::string normalized;
  normalized.reserve(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    char c = in[i];
    if (c == '\r') {
      // Skips the '\n' of a CRLF pair, so the pair yields one newline rather than two.
      if (i + 1 < in.size() && in[i + 1] == '\n') ++i;
      c = '\n';
    }
    normalized += c;
  }
  return Glib::ustring(std::move(normalized));
}

}  // namespace OZM
