// Plug-in loading from "plugin.ini" under the Flash folder, laid out in the device root with
// test plug-ins of our own.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "../../common/BoundedChild.h"
#include "../../common/FileKinds.h"
#include "AloneInProcess.h"
#include "DeviceRootEnvironment.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "TestPlayer.h"
#include "WaitUntil.h"
#include "loaders/PluginLoader.h"

namespace {
const std::string kFolder = "/PX/Base/Flash/plugins";
const std::string kRule(70, '=');

class PluginLoading : public ::testing::Test {
 protected:
  void SetUp() override {
    pxtest::MakeDirs(kFolder);
    for (const char* name : {"GoodA", "GoodB", "NoInit", "NullInit"}) {
      std::filesystem::copy_file(std::string(HOSTIF_PLUGIN_FIXTURES) + "/" + name + ".so",
                                 pxtest::Host(kFolder + "/" + name + ".so"),
                                 std::filesystem::copy_options::skip_existing);
    }
    ASSERT_TRUE(player.Start());
    Plovix::Tessel::Host::ClearCapturedDebug();
  }

  // Loads through the table; returns the chained names and releases every record.
  std::vector<std::string> Load(const std::string& list) {
    pxtest::WriteFile(kFolder + "/plugin.ini", list);
    std::vector<std::string> names;
    PluginInfo* record = player.mTables.misc.GetPluginInfo(&player.mMovie, nullptr);
    while (record != nullptr) {
      names.emplace_back(record->mName);
      std::string path = pxtest::Host(kFolder + "/" + record->mName + ".so");
      EXPECT_EQ(dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD), record->mLibraryHandle) << record->mName;
      PluginInfo* next = record->mNext;
      record->mDestroyPlugin(record);
      record = next;
    }
    return names;
  }

  static bool Loaded(const std::string& name) {
    std::string path = pxtest::Host(kFolder + "/" + name + ".so");
    return dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD) != nullptr;
  }

  static std::vector<std::string> Errors() {
    std::vector<std::string> out;
    for (const auto& l : Plovix::Tessel::Host::CapturedDebug()) {
      if (l.module == 0x200 && l.level == 1) out.push_back(l.text);
    }
    return out;
  }

  TestPlayer player;
};
}  // namespace

TEST_F(PluginLoading, ListLinesAndTheChain) {
  PX_TEST_ALONE_IN_PROCESS();  // a plug-in library once loaded stays loaded for the process
  struct Case {
    const char* list;
    std::vector<std::string> names;
  };
  const std::vector<Case> cases = {
      {"GoodA\n\n# the other one is off\n", {"GoodA"}},
      {"GoodA ; not this one\nGoodB\n", {"GoodB"}},  // skipped entirely, not cut at ';'
      {"Go#odA\n", {}},
      {"GoodA\r\nGoodB\r\n", {"GoodA", "GoodB"}},
      {"GoodB\nMissing\nGoodA", {"GoodB", "GoodA"}},  // no gap; last line without a line feed
      {"NoInit\nNullInit\nGoodA\n", {"GoodA"}},
      {"\r\n\n", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.names, Load(c.list)) << c.list;
}

TEST_F(PluginLoading, TrailingBlanksStayInThePathAndTheOpenFails) {
  EXPECT_EQ(std::vector<std::string>{}, Load("GoodA \n"));
  auto errors = Errors();
  ASSERT_EQ(3u, errors.size());
  EXPECT_EQ(kRule + "\n", errors[0]);
  std::string prefix = "ERROR: Could not load plugin: /PX/Base/Flash/plugins//GoodA .so: ";
  EXPECT_EQ(prefix, errors[1].substr(0, prefix.size()));
  EXPECT_EQ(kRule + "\n", errors[2]);
}

TEST_F(PluginLoading, LibrariesStayLoadedWhateverHappens) {
  PX_TEST_ALONE_IN_PROCESS();         // a plug-in library once loaded stays loaded for the process
  Load("NoInit\nNullInit\nGoodA\n");  // GoodA's record was released through DestroyPlugin
  EXPECT_TRUE(Loaded("NoInit"));
  EXPECT_TRUE(Loaded("NullInit"));
  EXPECT_TRUE(Loaded("GoodA"));
  EXPECT_TRUE(Errors().empty());  // skipped silently
}

TEST_F(PluginLoading, MissingListGivesTheErrorBlockAndNoPlugins) {
  pxtest::RemoveAll(kFolder);
  EXPECT_EQ(nullptr, player.mTables.misc.GetPluginInfo(&player.mMovie, nullptr));
  EXPECT_EQ((std::vector<std::string>{
                kRule + "\n", "ERROR: Failed to open plugin manifest file: /PX/Base/Flash/plugins//plugin.ini\n",
                kRule + "\n"}),
            Errors());
}

// A list that is no regular file fails as a missing one does, without waiting for a writer.
TEST_F(PluginLoading, ListThatIsNoFileGivesTheErrorBlock) {
  const std::string list = pxtest::Host(kFolder + "/plugin.ini");
  for (const char* kind : {"fifo", "folder"}) {
    SCOPED_TRACE(kind);
    std::filesystem::remove_all(list);
    ASSERT_EQ(0, std::string(kind) == "fifo" ? mkfifo(list.c_str(), 0600) : mkdir(list.c_str(), 0700));
    Plovix::Tessel::Host::ClearCapturedDebug();
    std::atomic<bool> returned{false};
    PluginInfo* record = nullptr;
    std::thread loader([&] {
      record = player.mTables.misc.GetPluginInfo(&player.mMovie, nullptr);
      returned = true;
    });
    const bool inTime = pxtest::WaitUntil([&] { return returned.load(); });
    if (!inTime) close(open(list.c_str(), O_WRONLY | O_NONBLOCK));  // lets a waiting open go on
    loader.join();
    EXPECT_TRUE(inTime);
    EXPECT_EQ(nullptr, record);
    EXPECT_EQ((std::vector<std::string>{
                  kRule + "\n", "ERROR: Failed to open plugin manifest file: /PX/Base/Flash/plugins//plugin.ini\n",
                  kRule + "\n"}),
              Errors());
  }
}

TEST_F(PluginLoading, OverlongLinesAreSkippedNotCut) {
  PX_TEST_ALONE_IN_PROCESS();  // a plug-in library once loaded stays loaded for the process
  // 240 characters of name: the path would pass 255 characters.
  std::string longName(240, 'x');
  EXPECT_EQ((std::vector<std::string>{"GoodA"}), Load(longName + "\nGoodA\n"));
  auto errors = Errors();
  ASSERT_EQ(1u, errors.size());
  EXPECT_NE(std::string::npos, errors[0].find("too long"));
  // A line of more than 255 characters is read in pieces, each a line of its own.
  EXPECT_EQ((std::vector<std::string>{"GoodB"}), Load(std::string(255, 'y') + "GoodB\n"));
}

// Pieces of a long line meet at 255 characters whatever falls there (a comment mark, a carriage
// return, the line feed); lines that fit, up to the longest name whose path fits, load whole.
TEST_F(PluginLoading, LongLinesAreReadInPiecesOf255) {
  // The longest name: "/PX/Base/Flash/plugins//<name>.so" in 255 characters.
  const std::string longest(255 - (kFolder.size() + 5), 'L');
  std::error_code error;
  std::filesystem::remove(pxtest::Host(kFolder + "/" + longest + ".so"), error);
  std::filesystem::create_symlink("GoodB.so", pxtest::Host(kFolder + "/" + longest + ".so"), error);
  ASSERT_FALSE(error) << error.message();
  struct Case {
    std::string list;
    std::vector<std::string> names;
  };
  const std::vector<Case> cases = {
      {"#" + std::string(254, '-') + "GoodA\nGoodB\n", {"GoodA", "GoodB"}},  // the mark is in the first piece only
      {"#" + std::string(253, '-') + "\r\nGoodA\r\n", {"GoodA"}},            // a lone line feed is an empty line
      {"# " + std::string(253, '-') + std::string(40, '/') + "GoodA\nGoodB\n", {"GoodA", "GoodB"}},
      {";" + std::string(254, '-') + "GoodA", {"GoodA"}},
      {std::string(255, 'y') + "GoodA\nGoodB\n", {"GoodA", "GoodB"}},
      {"#" + std::string(254, '-') + "\nGoodA\n", {"GoodA"}},
      {std::string(255, 'y') + std::string(255, 'z') + "GoodB", {"GoodB"}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.names, Load(c.list)) << c.list.size() << " " << c.list;

  pxtest::WriteFile(kFolder + "/plugin.ini", longest + "\r\n");
  PluginInfo* record = player.mTables.misc.GetPluginInfo(&player.mMovie, nullptr);
  ASSERT_NE(nullptr, record);
  const std::string path = pxtest::Host(kFolder + "/" + longest + ".so");
  EXPECT_EQ(dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD), record->mLibraryHandle);
  EXPECT_STREQ("GoodB", record->mName);
  EXPECT_EQ(nullptr, record->mNext);
  record->mDestroyPlugin(record);
}

TEST_F(PluginLoading, LoadPluginHandsBackTheRecordWithItsHandle) {
  PX_TEST_ALONE_IN_PROCESS();  // a plug-in library once loaded stays loaded for the process
  std::string path = kFolder + "/GoodB.so";
  PluginInfo* record = LoadPlugin(path.c_str(), &player.mMovie, nullptr);
  ASSERT_NE(nullptr, record);
  EXPECT_STREQ("GoodB", record->mName);
  EXPECT_NE(nullptr, record->mLibraryHandle);
  record->mDestroyPlugin(record);
  EXPECT_EQ(nullptr, LoadPlugin((kFolder + "/NoInit.so").c_str(), &player.mMovie, nullptr));
}

// Only a regular file is loaded: a FIFO (whose open would hold the start-up for ever), a link to
// /dev/zero or a folder named in the list fails at once as a plug-in that does not load, is left
// where it was, and the plug-ins after it still load.
TEST_F(PluginLoading, OnlyARegularFileIsLoadedAndNothingElseBlocks) {
  const std::string odd = kFolder + "/Odd.so";
  const std::string error = "ERROR: Could not load plugin: /PX/Base/Flash/plugins//Odd.so: ";
  for (pxtest::FileKind kind : {pxtest::FileKind::kFifo, pxtest::FileKind::kZeroLink, pxtest::FileKind::kFolder}) {
    SCOPED_TRACE(pxtest::NameOf(kind));
    ASSERT_TRUE(pxtest::PlaceKind(odd, kind));
    // In a child: the plug-ins loaded stay loaded for its process only.
    const int answer = pxtest::InBoundedChild([&] {
      Plovix::Tessel::Host::ClearCapturedDebug();
      const bool chained = Load("Odd\nGoodA\n") == std::vector<std::string>{"GoodA"};
      const std::vector<std::string> errors = Errors();
      const bool reported = errors.size() == 3 && errors[0] == kRule + "\n" &&
                            errors[1].compare(0, error.size(), error) == 0 && errors[2] == kRule + "\n";
      return chained && reported ? 0 : 1;
    });
    EXPECT_EQ(0, answer);
    EXPECT_TRUE(pxtest::StillKind(odd, kind));
  }
}
