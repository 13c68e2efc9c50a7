// OZM::FastWriter, OZM::StyledWriter and the formatting functions.
#include <SparvoJSON/JsonWriter.h>

#include "json/JsonFormat.h"
#include "json/JsonTreeWriter.inc"

namespace OZM {

Glib::ustring valueToString(int value) {
  TextOut text;
  Format::AppendInt(text, value);
  return Glib::ustring(text.take());
}

Glib::ustring valueToString(unsigned int value) {
  TextOut text;
  Format::AppendUInt(text, value);
  return Glib::ustring(text.take());
}

Glib::ustring valueToString(double value) {
  TextOut text;
  Format::AppendReal(text, value);
  return Glib::ustring(text.take());
}

Glib::ustring valueToString(bool value) { return value ? "true" : "false"; }

Glib::ustring valueToQuotedString(const char* value) {
  TextOut text;
  Format::AppendQuoted(text, value);
  return Glib::ustring(text.take());
}

namespace {

// Callbacks for WriteTree that add no whitespace; a separator goes only before an element or
// member that is not the first, so an array of 1 and 2 comes out as "[1,2]".
struct CompactLayout {
  TextOut& out;
  void scalar(const Value& value) { Format::AppendScalar(out, value); }
  void beginArray() { out.put('['); }
  void beforeElement(bool first) {
    if (!first) out.put(',');
  }
  void endArray() { out.put(']'); }
  void beginObject() { out.put('{'); }
  void beforeMember(bool first, const char* name) {
    if (!first) out.put(',');
    Format::AppendName(out, name);
  }
  void endObject() { out.put('}'); }
};

// Opening and closing brackets and each element or member start on a new line at the indent, with
// no line break if the text so far ends in a blank.
struct StyledLayout {
  TextOut& out;
  const std::string& indent;
  // After a blank the text stays on the current line; otherwise it starts a new one.
  void writeIndent() {
    // Empty output gets no line break, so the document does not start with a blank line.
    if (!out.empty()) {
      char last = out.back();
      if (last == ' ') return;
      if (last != '\n') out.put('\n');
    }
    out.put(indent.data(), indent.size());
  }
  void writeWithIndent(char text) {
    writeIndent();
    out.put(text);
  }
  void scalar(const Value& value) { Format::AppendScalar(out, value); }
  void beginArray() { writeWithIndent('['); }
  void beforeElement(bool first) {
    // The comma stays at the end of the previous item's line, before writeIndent breaks the line.
    if (!first) out.put(',');
    writeIndent();
  }
  void endArray() { writeWithIndent(']'); }
  void beginObject() { writeWithIndent('{'); }
  void beforeMember(bool first, const char* name) {
    if (!first) out.put(',');
    writeIndent();
    Format::AppendName(out, name);
  }
  void endObject() { writeWithIndent('}'); }
};

}  // namespace

FastWriter::FastWriter() {}

FastWriter::~FastWriter() {}

Glib::ustring FastWriter::write(const Value& root) {
  TextOut text;
  CompactLayout layout{text};
  WriteTree(root, layout);
  // One line break ends the whole document, after the tree's last bracket or scalar.
  text.put('\n');
  // The text goes to the caller as it is; keeping a second copy here would only cost a copy.
  mDocument.clear();
  return Glib::ustring(text.take());
}

// The writer owns its buffer through this pointer, and the destructor deletes it.
CompactWriter::CompactWriter() : mOut(new TextOut) {}

CompactWriter::~CompactWriter() { delete mOut; }

void CompactWriter::put(char punctuation) { mOut->put(punctuation); }

void CompactWriter::putName(const char* name) { Format::AppendName(*mOut, name); }

void CompactWriter::putInt(int value) { Format::AppendInt(*mOut, value); }

// Reals go through AppendReadableReal here, while valueToString(double) uses AppendReal.
void CompactWriter::putReal(double value) { Format::AppendReadableReal(*mOut, value); }

void CompactWriter::putBool(bool value) {
  if (value) {
    mOut->put("true");
  } else {
    mOut->put("false");
  }
}

void CompactWriter::putString(const char* value) { Format::AppendQuoted(*mOut, value); }

size_t CompactWriter::size() const { return mOut->size(); }

void CompactWriter::truncate(size_t count) { mOut->truncate(count); }

// The final line break is added only on take, so size() and truncate() work on the text before it.
std::string CompactWriter::take() {
  mOut->put('\n');
  return mOut->take();
}

StyledWriter::StyledWriter() {}

StyledWriter::~StyledWriter() {}

Glib::ustring StyledWriter::write(const Value& root) {
  // The indent is cleared so that state from an earlier call does not carry into this document.
  mIndentString.clear();
  TextOut text;
  StyledLayout layout{text, mIndentString.raw()};
  WriteTree(root, layout);
  text.put('\n');
  // Unlike FastWriter, this writer keeps its own copy of the text in mDocument.
  mDocument = text.take();
  return mDocument;
}

// Both CRLF and a lone CR become LF; "a\r\nb\rc" gives "a\nb\nc" because the LF after a CR is
// skipped.
Glib::ustring StyledWriter::normalizeEOL(const Glib::ustring& text) {
  const std::string& in = text.raw();
  std::string normalized;
  normalized.reserve(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    char c = in[i];
    if (c == '\r') {
      if (i + 1 < in.size() && in[i + 1] == '\n') ++i;
      c = '\n';
    }
    normalized += c;
  }
  return Glib::ustring(std::move(normalized));
}

}  // namespace OZM
