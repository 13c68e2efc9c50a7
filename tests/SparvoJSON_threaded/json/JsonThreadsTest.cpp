// JSON documents and threads: readers on many threads that start and end, and the values of one
// document moved out to several threads, grown there and freed there.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <SparvoJSON/JsonReader.h>
#include <SparvoJSON/JsonValue.h>

using OZM::Value;

namespace {
// An object of `count` members "m<i>": [i, "text i"], large enough from a few thousand members on
// for the reader's mapped pieces and its growing lists.
std::string Members(int count) {
  std::string text = "{";
  for (int i = 0; i < count; ++i) {
    text += (i == 0 ? "\"m" : ",\"m") + std::to_string(i) + "\":[" + std::to_string(i) + ",\"text " +
            std::to_string(i) + "\"]";
  }
  return text + "}";
}

bool Holds(const Value& root, int count) {
  if (root.size() != static_cast<unsigned>(count)) return false;
  for (int i = 0; i < count; i += 61) {
    const Value& member = root[("m" + std::to_string(i)).c_str()];
    if (member[0].asInt() != i || member[1].asString() != "text " + std::to_string(i)) return false;
  }
  return true;
}
}  // namespace

// 16 threads at a time parse documents from a few bytes to megabytes, each thread ending after a
// few and a new one taking its place, so that pieces kept by ending threads are let go while
// others map and grow theirs.
TEST(JsonThreads, ReadersOnThreadsThatStartAndEnd) {
  const int kSizes[] = {3, 400, 9000, 60000};
  const int kThreads = 16, kGenerations = 3;
  std::vector<std::string> texts;
  for (int size : kSizes) texts.push_back(Members(size));
  std::atomic<int> wrong{0};
  for (int generation = 0; generation < kGenerations; ++generation) {
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        OZM::Reader reader;
        for (int round = 0; round < 3; ++round) {
          const size_t which = static_cast<size_t>(t + round + generation) % texts.size();
          Value root;
          if (!reader.parse(texts[which], root) || !Holds(root, kSizes[which])) ++wrong;
        }
      });
    }
    for (std::thread& thread : threads) thread.join();
  }
  EXPECT_EQ(0, wrong.load());
}

// Parts of one document share its memory, which the caller cannot see: moved out to threads of
// their own, each grown there and freed there, they neither race nor lose a member, and the
// document's memory goes with the last of them.
TEST(JsonThreads, ValuesOfOneDocumentLiveOnSeveralThreads) {
  const int kParts = 16;
  std::string text = "[";
  for (int p = 0; p < kParts; ++p) text += (p == 0 ? "" : ",") + Members(200);
  text += "]";
  for (int round = 0; round < 4; ++round) {
    std::vector<Value> parts(kParts);
    {
      OZM::Reader reader;
      Value root;
      ASSERT_TRUE(reader.parse(text, root));
      for (int p = 0; p < kParts; ++p) parts[p].swap(root[p]);
    }  // the document's root and reader are gone; the parts hold its memory
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int p = 0; p < kParts; ++p) {
      threads.emplace_back([&, p] {
        Value part;
        part.swap(parts[p]);
        for (int i = 0; i < 300; ++i) part[("added" + std::to_string(i)).c_str()] = Value(i);
        if (part.size() != 500u || part["m199"][1].asString() != "text 199" || part["added299"].asInt() != 299) ++wrong;
      });  // each part is freed on its own thread
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(0, wrong.load());
  }
}
