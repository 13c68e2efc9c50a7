// JSON writers: OZM::FastWriter (the compact form every JSON file is saved in) and
// OZM::StyledWriter (one item per line), with their formatting functions.
#pragma once
#include <SparvoJSON/JsonValue.h>
#include <SparvoJSON/SparvoJSONExport.h>
#include <glibmm/ustring.h>
#include <string>

namespace OZM {

// Numbers, reals ("%.16g") and booleans as JSON writes them; a text quoted and escaped.
SPARVOJSON_API Glib::ustring valueToString(int value);
SPARVOJSON_API Glib::ustring valueToString(unsigned int value);
SPARVOJSON_API Glib::ustring valueToString(double value);
SPARVOJSON_API Glib::ustring valueToString(bool value);
SPARVOJSON_API Glib::ustring valueToQuotedString(const char* value);

class SPARVOJSON_API FastWriter {
 public:
  // Each write starts afresh.
  FastWriter();
  virtual ~FastWriter();
  // The compact text of root followed by "\n".
  virtual Glib::ustring write(const Value& root);

 private:
  Glib::ustring mDocument;
};

class TextOut;

// Compact text written piece by piece, in the bytes FastWriter gives the same values: for
// callers that walk data of their own instead of building a value tree. The caller puts the
// punctuation between the pieces.
class SPARVOJSON_API CompactWriter {
 public:
  // Starts with no text.
  CompactWriter();
  ~CompactWriter();
  CompactWriter(const CompactWriter&) = delete;
  CompactWriter& operator=(const CompactWriter&) = delete;

  // One character as it is: braces, brackets, commas and colons.
  void put(char punctuation);
  // The quoted name and ": ".
  void putName(const char* name);
  void putInt(int value);
  void putReal(double value);
  void putBool(bool value);
  // A null text is written as two double quotes.
  void putString(const char* value);
  // The bytes written so far; truncate() drops those after the first `count`.
  size_t size() const;
  void truncate(size_t count);  // px-os-ok: a text buffer, not a file
  // The text followed by "\n", as FastWriter::write ends it; nothing may be put afterwards.
  std::string take();

 private:
  TextOut* mOut;
};

class SPARVOJSON_API StyledWriter {
 public:
  // Each write starts afresh.
  StyledWriter();
  virtual ~StyledWriter();
  // The line-per-item text of root followed by "\n".
  virtual Glib::ustring write(const Value& root);
  // Every CR LF pair and every lone CR becomes LF.
  static Glib::ustring normalizeEOL(const Glib::ustring& text);

 private:
  Glib::ustring mDocument;
  Glib::ustring mIndentString;
};

}  // namespace OZM
