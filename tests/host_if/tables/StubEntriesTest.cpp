// Entries answer their failure values when the movie's player has no client; reached only
// through the tables.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "TestPlayer.h"

namespace {
// One entry per row: the name only labels a failure, and the call turns whatever the entry returns
// into a long so every row compares the same way.
struct Row {
  const char* name;
  std::function<long()> call;
  long expected;
};
}  // namespace

TEST(StubEntries, EveryEntryWithoutAClientAnswersItsFailureValue) {
  TestPlayer player;
  ASSERT_TRUE(player.Start());
  const TestPlayerTables& t = player.mTables;
  // A second movie on the same callback tables but with null where the player's client goes, so
  // each entry below runs with no client while the started player still backs the tables.
  MM_Object movie{player.mCallbackTables, nullptr};
  MM_Object* m = &movie;
  // Shared out-parameter for the entries that write an unsigned long; no row checks what lands in
  // it.
  unsigned long ul = 0;
  // Pointer results become 0 for null and 1 otherwise, so a row expecting 0 asserts that no object
  // came back.
  auto P = [](const void* p) { return p == nullptr ? 0L : 1L; };
  // Wraps entries that return nothing: the wrapper always answers 0, so those rows only check that
  // the call returns without a client.
  auto V = [](auto f) {
    return [f] {
      f();
      return 0L;
    };
  };
  const std::vector<Row> rows = {
      {"CacheSound", [&] { return long{t.sound.CacheSound(m, nullptr, 0, &ul)}; }, -1},
      {"CreateSoundDecompressor", [&] { return P(t.sound.CreateSoundDecompressor(m, nullptr, 0)); }, 0},
      {"CloseStreamSoundDevice", V([&] { t.sound.CloseStreamSoundDevice(m); }), 0},
      {"DecompressSound", [&] { return t.sound.DecompressSound(m, nullptr, nullptr, 0); }, -1},
      {"DestroySoundDecompressor", V([&] { t.sound.DestroySoundDecompressor(m, nullptr); }), 0},
      {"FreeCachedSound", V([&] { t.sound.FreeCachedSound(m, 1); }), 0},
      {"OpenStreamSoundDevice", [&] { return long{t.sound.OpenStreamSoundDevice(m)}; }, 0},
      {"PlaySound", [&] { return long{t.sound.PlaySound(m, nullptr, 0, 1)}; }, 0},
      {"PlayCachedSound", [&] { return long{t.sound.PlayCachedSound(m, 1, 1)}; }, 0},
      {"PlayStreamSoundBuffer", [&] { return long{t.sound.PlayStreamSoundBuffer(m, nullptr)}; }, 0},
      {"SetupSoundDecompressor", [&] { return long{t.sound.SetupSoundDecompressor(m, nullptr, nullptr)}; }, 0},
      {"StopSound", V([&] { t.sound.StopSound(m); }), 0},
      {"PauseSound", V([&] { t.sound.PauseSound(m); }), 0},
      {"ResumeSound", V([&] { t.sound.ResumeSound(m); }), 0},
      {"CreateFont",
       [&] {
         // The font out-parameter starts null; the row checks only the returned value, not whether
         // anything was written here.
         void* f = nullptr;
         return long{t.text.CreateFont(m, nullptr, &f)};
       },
       0},
      {"DeviceTextOut", [&] { return long{t.text.DeviceTextOut(m, 12, nullptr, nullptr, nullptr, 0, 0)}; }, 0},
      {"DestroyFont", [&] { return long{t.text.DestroyFont(m, nullptr)}; }, 1},  // null: nothing to do
      {"GetFontMetrics", [&] { return long{t.text.GetFontMetrics(m, 12, nullptr, nullptr, nullptr)}; }, -1},
      {"GetTextWidth", [&] { return long{t.text.GetTextWidth(m, 12, nullptr, &ul)}; }, 0},
      {"SelectFont", [&] { return long{t.text.SelectFont(m, nullptr)}; }, 0},
      {"GetLockedFrameBuffer", [&] { return P(t.frameBuffer.GetLockedFrameBuffer(m)); }, 0},
      {"UnlockFrameBuffer", V([&] { t.frameBuffer.UnlockFrameBuffer(m, nullptr); }), 0},
      {"GetURL", [&] { return long{t.url.GetURL(m, nullptr)}; }, 0},
      {"OpenURLStream", [&] { return long{t.url.OpenURLStream(m, nullptr, 1)}; }, 0},
      {"LoadURLStreamBuffer", V([&] { t.url.LoadURLStreamBuffer(m, 1, nullptr); }), 0},
      {"CancelURLStream", V([&] { t.url.CancelURLStream(m, 1); }), 0},
      {"SeekURLStreamFLV", [&] { return long{t.url.SeekURLStreamFLV(m, 1, 0, nullptr)}; }, 0},
      {"FLVGetBytesLoaded", [&] { return static_cast<long>(t.url.FLVGetBytesLoaded(m, 1)); }, 0},
      {"SetPersistentData", [&] { return long{t.data.SetPersistentData(m, "ns", "n", nullptr, 0, 1)}; }, 0},
      {"GetPersistentDataSize", [&] { return long{t.data.GetPersistentDataSize(m, "ns", "n", 1)}; }, 0},
      {"GetPersistentData", [&] { return long{t.data.GetPersistentData(m, "ns", "n", nullptr, 0, 1)}; }, 0},
      {"GetMaxPersistentStorage", [&] { return long{t.data.GetMaxPersistentStorage(m, "ns", &ul)}; }, 0},
      {"CancelSharedObjectRequest", V([&] { t.data.CancelSharedObjectRequest(m, 1); }), 0},
      {"Blit", [&] { return long{t.blit.Blit(m, nullptr)}; }, 0},
      {"Fill", [&] { return long{t.blit.Fill(m, nullptr)}; }, 1},
      {"CanBlit", [&] { return long{t.blit.CanBlit(m, nullptr)}; }, 1},  // no transformation: not handed over
      {"FlushBlit", V([&] { t.blit.FlushBlit(m); }), 0},
      {"BMMalloc",
       [&] {
         // rb is only somewhere for the entry to write; the row checks that no block pointer is
         // returned.
         long rb = 0;
         return P(t.blit.BMMalloc(m, 5, 10, 10, &rb, nullptr));
       },
       0},
      {"BMFree", V([&] { t.blit.BMFree(m, nullptr, nullptr); }), 0},
      {"GetImageInfo", [&] { return long{t.image.GetImageInfo(m, 1, nullptr)}; }, 0},
      {"CancelImageRequest", [&] { return long{t.image.CancelImageRequest(m, 1)}; }, 0},
  };
  // EXPECT rather than ASSERT, so every entry with a wrong answer is reported in one run, each
  // tagged with its name.
  for (const Row& r : rows) EXPECT_EQ(r.expected, r.call()) << r.name;
}
