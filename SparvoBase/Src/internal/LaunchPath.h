// How a title path and its launch data are read when a title is loaded: the extension, the
// ".swf" path and its query, the folder of a path, the tutorial launch string and the frame
// rate multiplier appended to a Flash title's query.
#pragma once
#include <string>

#include <SparvoBase/AppInterface.h>

namespace launchpath {

// From the last "." up to the first "?" after it (or the end); "" without a ".". A "." inside
// the query therefore names the extension.
std::string Extension(const std::string& path);
// The path before the first "?" and the text after it ("" without one).
void SplitQuery(const std::string& path, std::string& before, std::string& query);
// Up to and including the last "/"; "" without one.
std::string Folder(const std::string& path);
// "key=value&key=value": "tutorialId", "customSpellingWord" and "offsetIntoCustomSpellingWord"
// fill the record; other keys are skipped, a missing offset is 0.
tTutorialLaunchData ParseTutorialQuery(const std::string& text);
// The query with "FlashFPSMult=<value>" appended ("&" between when the query is not empty).
std::string WithFpsMult(const std::string& query, long value);
// A product id as the compatibility documents key it: "0x%08X".
std::string ProductKey(unsigned long productId);

}  // namespace launchpath
