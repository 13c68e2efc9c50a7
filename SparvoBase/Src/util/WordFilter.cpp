// The word filter (see WordFilter.h).
#include <SparvoBase/WordFilter.h>

#include <SparvoJSON/BaseUtils.h>
#include <SparvoJSON/JsonFile.h>
#include <SparvoJSON/SystemData.h>

CWordFilter::CWordFilter() {
  // The default list is the en-us file under the system base path.
  Glib::ustring path = CSystemData::Instance()->GetBasePath() + "bin/BadWords/badwords.en-us.json";
  addFromFile(path);
}

CWordFilter::CWordFilter(Glib::ustring& path) { addFromFile(path); }

// Adds to the words already held. A missing or unloadable file, or one without a "WordList" array,
// adds nothing and reports nothing.
void CWordFilter::addFromFile(Glib::ustring& path) {
  if (!BaseUtils::Instance()->FileExists(path)) return;
  OZM::CJSonFile file(path, 0);
  if (file.Load() != 0 || !file.mRoot.isObject() || !file.mRoot.isMember("WordList")) return;
  const OZM::Value& list = file.mRoot["WordList"];
  if (!list.isArray()) return;
  for (OZM::Value::ArrayIndex i = 0; i < list.size(); ++i) {
    // Only texts are words: anything else in the list is skipped.
    if (list[i].isString()) mWords.push_back(list[i].asString());
  }
}

void CWordFilter::add(Glib::ustring word) { mWords.push_back(word); }
void CWordFilter::clear() { mWords.clear(); }

// The whole text must equal a word, case and all.
bool CWordFilter::matchString(Glib::ustring text) {
  for (const Glib::ustring& word : mWords) {
    if (word.compare(text) == 0) return true;
  }
  return false;
}

// True when any word occurs anywhere in the text; an empty word in the list matches every text.
bool CWordFilter::matchSubstring(Glib::ustring text) {
  for (const Glib::ustring& word : mWords) {
    if (text.find(word, 0) != Glib::ustring::npos) return true;
  }
  return false;
}
