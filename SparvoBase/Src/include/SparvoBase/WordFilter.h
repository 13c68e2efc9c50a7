// A list of words (by default the device's bad-word list) and whether a text is, or contains,
// one of them: for names that children type.
#pragma once
#include <glibmm/ustring.h>
#include <vector>

#include <SparvoBase/SparvoBaseExport.h>

class SPARVOBASE_API CWordFilter {
 public:
  // The device's list: base folder + "bin/BadWords/badwords.en-us.json".
  CWordFilter();
  explicit CWordFilter(Glib::ustring& path);

  // Appends every string of the file's "WordList"; a missing or unreadable file adds nothing.
  void addFromFile(Glib::ustring& path);
  void add(Glib::ustring word);
  void clear();
  // Some word equals the text (case and accents count).
  bool matchString(Glib::ustring text);
  // Some word occurs in the text; an empty word occurs in every text.
  bool matchSubstring(Glib::ustring text);

 private:
  std::vector<Glib::ustring> mWords;
};
