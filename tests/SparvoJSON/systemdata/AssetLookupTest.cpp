// Asset lookup: which folder wins for art, sounds, fonts, videos and book sounds in which
// situation, the placeholder fallbacks, and the hidden-widget search.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <SparvoJSON/SystemData.h>
#include "DeviceRootEnvironment.h"
#include "Plovix/Tessel/Host/CoreControl.h"

using namespace Plovix::Tessel;

namespace {
CSystemData* AssetData() { return CSystemData::Instance(); }

// Every lookup case enters this title folder.
const std::string kTitle = "/PX/Bulk/ProgramFiles/T/";
const std::string kPack = "/PX/Bulk/LanguagePack/";  // the common pack
const std::string kEn = "/PX/Bulk/LanguagePack_en/";
const std::string kFr = "/PX/Bulk/LanguagePack_fr/";
// Book pack searched by the book audio lookup, before the language packs.
const std::string kBook = "/PX/Bulk/BookPack_en/";

// One pointer type covers every CSystemData lookup that takes a name, so a single table can drive
// all of them.
typedef CPath (CSystemData::*Lookup)(Glib::ustring const&);

struct Case {
  Lookup lookup;
  const char* locale;
  std::vector<std::string> files;  // present besides the image's placeholders
  const char* name;
  // The raw path expected, or "" where the lookup finds nothing.
  std::string found;
};

// Each case on its own files; the title folder is entered before the lookup.
void RunLookupCases(const std::vector<Case>& cases) {
  // Each case writes its own files and removes them afterwards, so only that case's files and the
  // device image's placeholders are there.
  for (const Case& c : cases) {
    for (const std::string& file : c.files) pxtest::WriteFile(file, "x");
    // The locale is set before the title is entered, so the lookup uses both for this case.
    AssetData()->SetLocaleCode(c.locale);
    AssetData()->SetCurrentTitlePath(kTitle);
    EXPECT_EQ(c.found, (AssetData()->*c.lookup)(c.name).raw())
        << c.name << " in " << c.locale << ", case " << (&c - cases.data());
    // Removing the files keeps them from winning a later case.
    for (const std::string& file : c.files) pxtest::RemoveAll(file);
  }
}

// Base name of the audio placeholder; the lookup adds the requested name's extension to it.
const std::string kMissingSound = "h_QUIL_AudioNotFoundSfx_6";
const std::string kDeviceFont = "/PX/Base/Fonts/PXCurry.ttf";  // the device image's default font
}  // namespace

// Traced from the table: the locale's pack Art_<language>, then its Art, then the common pack's
// Art, all before the title's Art; a miss gives missingAsset.png found by the same search order.
TEST(AssetLookup, Art) {
  const Lookup art = &CSystemData::FindArt;
  RunLookupCases({
      {art, "en-us", {kEn + "Art_en/a.png", kEn + "Art/a.png", kPack + "Art/a.png"}, "a.png", kEn + "Art_en/a.png"},
      {art, "en-us", {kEn + "Art/a.png", kPack + "Art/a.png"}, "a.png", kEn + "Art/a.png"},
      {art, "en-us", {kPack + "Art/a.png", kTitle + "Art/a.png"}, "a.png", kPack + "Art/a.png"},
      {art, "fr-ca", {kFr + "Art_fr/a.png", kEn + "Art_en/a.png"}, "a.png", kFr + "Art_fr/a.png"},
      {art, "en-us", {kEn + "Art_fr/a.png"}, "a.png", kPack + "Art/missingAsset.png"},
      // The placeholder comes from the same search.
      {art, "en-us", {kEn + "Art/missingAsset.png"}, "a.png", kEn + "Art/missingAsset.png"},
      // A folder of that name is no picture.
      {art, "en-us", {kEn + "Art/a.png/inner"}, "a.png", kPack + "Art/missingAsset.png"},
  });
}

// Within one folder the ".wav" copy of the name comes first: for "x.ogg" the title's x.wav beats
// both its own x.ogg and the pack's x.ogg.
TEST(AssetLookup, Audio) {
  const Lookup audio = &CSystemData::FindAudio;
  // Country folders use a prefixed name such as us_x.wav; en-au falls back to the gb folder, while
  // en-ca has its own.
  RunLookupCases({
      {audio, "en-us", {kTitle + "Audio/x.wav", kPack + "Audio/x.ogg"}, "x.ogg", kTitle + "Audio/x.wav"},
      {audio, "en-us", {kTitle + "Audio/x.ogg", kPack + "Audio/x.wav"}, "x.ogg", kTitle + "Audio/x.ogg"},
      {audio, "en-us", {kTitle + "Audio/x.ogg", kTitle + "Audio/x.wav"}, "x.ogg", kTitle + "Audio/x.wav"},
      {audio, "en-us", {kEn + "Audio_us/us_x.wav", kEn + "Audio/x.wav"}, "x.wav", kEn + "Audio_us/us_x.wav"},
      {audio, "en-au", {kEn + "Audio_au/au_x.wav", kEn + "Audio_gb/gb_x.wav"}, "x.wav", kEn + "Audio_gb/gb_x.wav"},
      {audio, "en-ca", {kEn + "Audio_ca/ca_x.wav", kEn + "Audio_gb/gb_x.wav"}, "x.wav", kEn + "Audio_ca/ca_x.wav"},
      {audio, "fr-ca", {kFr + "Audio_ca/ca_hello.wav"}, "hello.wav", kFr + "Audio_ca/ca_hello.wav"},
      {audio, "fr-ca", {kFr + "Audio/hello.ogg", kPack + "Audio/hello.wav"}, "hello.ogg", kFr + "Audio/hello.ogg"},
      // Only English falls back to another country.
      {audio, "fr-be", {kFr + "Audio_gb/gb_x.wav"}, "x.wav", kPack + "Audio/" + kMissingSound + ".wav"},
      // The extension test is exact: an upper-case one is tried as ".wav" first.
      {audio, "en-us", {kEn + "Audio/x.wav", kPack + "Audio/x.WAV"}, "x.WAV", kEn + "Audio/x.wav"},
      {audio, "en-us", {kEn + "Audio/x.wav", kPack + "Audio/x.wav"}, "x.wav", kEn + "Audio/x.wav"},
      // A ".wav" name is tried as it is only.
      {audio, "en-us", {kTitle + "Audio/x.wav.wav", kPack + "Audio/x.wav"}, "x.wav", kPack + "Audio/x.wav"},
      {audio, "en-us", {kPack + "Audio/noext.wav", kPack + "Audio/noext"}, "noext", kPack + "Audio/noext.wav"},
      {audio, "en-us", {kTitle + "Audio/noext"}, "noext", kTitle + "Audio/noext"},
      // The placeholder keeps the name's extension, its ".wav" copy tried first in each folder.
      {audio,
       "en-us",
       {kTitle + "Audio/" + kMissingSound + ".mp3"},
       "y.mp3",
       kTitle + "Audio/" + kMissingSound + ".mp3"},
      {audio, "en-us", {}, "y.mp3", kPack + "Audio/" + kMissingSound + ".wav"},
      {audio, "en-us", {}, "dir.v2/y", kPack + "Audio/" + kMissingSound + ".wav"},
  });
}

// Fonts: title, then common pack (the English pack's copy is passed over), then /PX/Base/Fonts,
// then /PX/Base/SLAT/Fonts, then SLAT's PXCurry.ttf, else "". Videos come back with a doubled
// slash and are never taken from the title.
TEST(AssetLookup, FontsVideosAndBookAudio) {
  const Lookup font = &CSystemData::FindFont, video = &CSystemData::FindVideo, book = &CSystemData::FindBookAudio;
  // Book audio: the book pack's country folder and Audio, then the language pack's country folder
  // and Audio, then the common pack before the title.
  const std::string base = "/PX/Base/";
  pxtest::RemoveAll(kDeviceFont);  // the fallback cases start without the image's font
  RunLookupCases({
      {font,
       "en-us",
       {kTitle + "Fonts/f.ttf", kPack + "Fonts/f.ttf", base + "Fonts/f.ttf"},
       "f.ttf",
       kTitle + "Fonts/f.ttf"},
      {font,
       "en-us",
       {kEn + "Fonts/f.ttf", kPack + "Fonts/f.ttf", base + "Fonts/f.ttf"},
       "f.ttf",
       kPack + "Fonts/f.ttf"},
      {font, "en-us", {base + "Fonts/f.ttf", base + "SLAT/Fonts/f.ttf"}, "f.ttf", base + "Fonts/f.ttf"},
      {font, "en-us", {base + "SLAT/Fonts/f.ttf"}, "f.ttf", base + "SLAT/Fonts/f.ttf"},
      {font, "en-us", {base + "SLAT/Fonts/PXCurry.ttf"}, "f.ttf", base + "SLAT/Fonts/PXCurry.ttf"},
      {font, "en-us", {}, "f.ttf", ""},

      {video, "en-us", {kEn + "Video_en/v.flv", kEn + "Video/v.flv"}, "v.flv", kEn + "Video_en//v.flv"},
      {video, "fr-fr", {kFr + "Video/v.flv", kPack + "Video/v.flv"}, "v.flv", kFr + "Video//v.flv"},
      {video, "en-us", {kPack + "Video/v.flv", kTitle + "Video/v.flv"}, "v.flv", kPack + "Video//v.flv"},
      {video, "en-us", {}, "v.flv", ""},

      {book, "en-au", {kBook + "Audio_gb/gb_b.ogg", kBook + "Audio/b.ogg"}, "b.ogg", kBook + "Audio_gb/gb_b.ogg"},
      {book, "en-us", {kBook + "Audio/b.ogg", kEn + "Audio_us/us_b.ogg"}, "b.ogg", kBook + "Audio/b.ogg"},
      {book, "en-us", {kEn + "Audio_us/us_b.ogg", kEn + "Audio/b.ogg"}, "b.ogg", kEn + "Audio_us/us_b.ogg"},
      {book, "en-us", {kEn + "Audio/b.ogg", kPack + "Audio/b.ogg"}, "b.ogg", kEn + "Audio/b.ogg"},
      {book, "en-us", {kPack + "Audio/b.ogg", kTitle + "Audio/b.ogg"}, "b.ogg", kPack + "Audio/b.ogg"},
      // No ".wav" preference and no placeholder.
      {book, "en-us", {kBook + "Audio/b.wav"}, "b.ogg", ""},
  });
}

// With the device image's default font present, both an unknown name and the default's own name
// give that font.
TEST(AssetLookup, UnknownFontsGetTheDeviceImagesDefaultFont) {
  AssetData()->SetLocaleCode("en-us");
  EXPECT_EQ(kDeviceFont, AssetData()->FindFont("f.ttf").raw());
  EXPECT_EQ(kDeviceFont, AssetData()->FindFont("PXCurry.ttf").raw());
}

// With every placeholder removed each lookup returns ""; art, audio and font log the request at
// level 5 and the miss at level 1, twice over, the second pair for their placeholder.
TEST(AssetLookup, MessagesAndMissingPlaceholders) {
  pxtest::RemoveAll(kPack + "Art/missingAsset.png");
  pxtest::RemoveAll(kPack + "Audio/" + kMissingSound + ".wav");
  pxtest::RemoveAll(kDeviceFont);
  AssetData()->SetLocaleCode("en-us");
  struct Case {
    std::function<CPath()> lookup;
    std::string messages;  // level:text of the library's debug object
  } cases[] = {
      {[] { return AssetData()->FindArt("a.png"); },
       "5:CSystemData::FindArt( a.png )\n1:CSystemData::FindArt not found a.png\n"
       "5:CSystemData::FindArt( missingAsset.png )\n1:CSystemData::FindArt not found missingAsset.png\n"},
      {[] { return AssetData()->FindAudio("s.ogg"); },
       "5:CSystemData::FindAudio( s.ogg )\n1:CSystemData::FindAudio unable to find audio file s.ogg\n"
       "5:CSystemData::FindAudio( h_QUIL_AudioNotFoundSfx_6.ogg )\n"
       "1:CSystemData::FindAudio unable to find audio file h_QUIL_AudioNotFoundSfx_6.ogg\n"},
      {[] { return AssetData()->FindFont("f.ttf"); },
       "5:CSystemData::FindFont( f.ttf )\n1:CSystemData::FindFont not found f.ttf\n"
       "5:CSystemData::FindFont( PXCurry.ttf )\n1:CSystemData::FindFont not found PXCurry.ttf\n"},
      {[] { return AssetData()->FindVideo("v.flv"); },
       "5:CSystemData::FindVideo( v.flv )\n1:CSystemData::FindVideo not found v.flv\n"},
      {[] { return AssetData()->FindBookAudio("b.ogg"); },
       "5:CSystemData::FindBookAudio( b.ogg ), WARNING: make sure your title has a dependency on a book pack.\n"},
  };
  for (const auto& c : cases) {
    Host::ClearCapturedDebug();
    EXPECT_EQ("", c.lookup().raw());
    std::string messages;
    for (const auto& line : Host::CapturedDebug()) {
      // Only the library's module (0x281) is kept, so debug output of other modules does not
      // change the comparison.
      if (line.module == 0x281) messages += std::to_string(line.level) + ":" + line.text;
    }
    EXPECT_EQ(c.messages, messages);
  }
}

// Without a country: French audio comes from plain Audio, English still falls back to the gb
// folder, and book audio also reaches the French pack.
TEST(AssetLookup, LocaleWithoutCountry) {
  RunLookupCases({
      {&CSystemData::FindAudio, "fr", {kFr + "Audio/x.wav"}, "x.wav", kFr + "Audio/x.wav"},
      {&CSystemData::FindAudio, "en", {kEn + "Audio_gb/gb_x.wav"}, "x.wav", kEn + "Audio_gb/gb_x.wav"},
      {&CSystemData::FindBookAudio, "fr", {kFr + "Audio/x.wav"}, "x.wav", kFr + "Audio/x.wav"},
  });
  // An empty country must not create an "Audio_" folder.
  EXPECT_FALSE(pxtest::Exists(kFr + "Audio_"));
}

// A hidden widget is matched by its exact Name, only in a package with a valid header, and the
// result is the package folder joined with AppSo.
TEST(FindWidget, HiddenPackageByExactName) {
  const std::string apps = "/PX/Bulk/ProgramFiles/";
  const std::string valid = "Type=Application\nPackageID=WEK3-1\nVersion=1.0\nAppSo=w.so\n";
  pxtest::WriteFile(apps + "Doomed/meta.inf", valid + "Name=Clock\nDeviceHidden=1\n");
  pxtest::WriteFile(apps + "Doomed/doom", "");
  pxtest::WriteFile(apps + "Shown/meta.inf", valid + "Name=Clock\nDeviceHidden=0\n");
  pxtest::WriteFile(apps + "Case/meta.inf", valid + "Name=clock\nDeviceHidden=1\n");
  pxtest::WriteFile(apps + "Invalid/meta.inf", "Name=Clock\nDeviceHidden=1\nAppSo=w.so\n");
  pxtest::MakeDirs(apps + "NoMeta");
  // Nothing matches yet: Doomed has a doom file, Shown has DeviceHidden=0, Case differs in letter
  // case, Invalid lacks the header, and NoMeta has no meta.inf.
  EXPECT_EQ("", AssetData()->FindWidget("Clock").raw());

  pxtest::WriteFile(apps + "Untagged/meta.inf", valid + "Name=Clock\n");
  // A package without a DeviceHidden key is matched.
  EXPECT_EQ(apps + "Untagged/w.so", AssetData()->FindWidget("Clock").raw());
  EXPECT_EQ(apps + "Case/w.so", AssetData()->FindWidget("clock").raw());
  // A trailing space is not trimmed, so the name no longer matches.
  EXPECT_EQ("", AssetData()->FindWidget("Clock ").raw());

  pxtest::RemoveAll(apps);
  // With the whole ProgramFiles folder gone the search still returns "".
  EXPECT_EQ("", AssetData()->FindWidget("Clock").raw());
}

// The module lies inside the widget's own folder; a name that leaves it finds no widget.
TEST(FindWidget, AModuleOutsideThePackageFolderIsNoWidget) {
  const std::string apps = "/PX/Bulk/ProgramFiles/";
  struct Case {
    const char* appSo;
    const char* found;  // under the package folder; nullptr: no widget
  } cases[] = {
      {"w.so", "W/w.so"},
      {"bin/arm/w.so", "W/bin/arm/w.so"},
      {"v1..2/w.so", "W/v1..2/w.so"},
      {"", "W/"},  // no module named: the folder, as before
      {"../../Data/Local/1/PKG/sharedobjects/ns/w.so", nullptr},
      {"bin/../../Other/w.so", nullptr},
      {"/PX/Bulk/Data/Local/1/PKG/w.so", nullptr},
      {"bin//w.so", nullptr},
      {"bin/", nullptr},
      {"a:b/w.so", nullptr},
  };
  // Each case rewrites W's meta.inf; an empty appSo leaves out the AppSo key.
  for (const auto& c : cases) {
    pxtest::WriteFile(apps + "W/meta.inf",
                      std::string("Type=Application\nPackageID=WEK3-1\nVersion=1.0\nName=Clock\n") +
                          (*c.appSo != '\0' ? std::string("AppSo=") + c.appSo + "\n" : ""));
    // Traced: ".." inside a name ("v1..2") is kept, but a ".." segment is refused even if the path
    // lands back in the folder, as are an absolute path, an empty segment, a trailing slash and a
    // colon.
    EXPECT_EQ(c.found != nullptr ? apps + c.found : "", AssetData()->FindWidget("Clock").raw()) << c.appSo;
  }
}
