// Sprite actors: frame timing (skippable or not; a trigger, an animation's end and a stop end
// a multi-frame update), billboards placed from the file, the sounds' paths, and malformed
// files reported.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <SparvoBase/BlitActor.h>
#include <SparvoJSON/SystemData.h>
#include "../../common/CountingNew.h"
#include "BlitTestSupport.h"
#include "DeviceRootEnvironment.h"
#include "Plovix/Tessel/Host/AudioControl.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "Plovix/Tessel/Host/DisplayControl.h"

using namespace Plovix::Tessel;

namespace {
std::vector<std::string> gEvents;
void OnTrigger(CBlitActor*, int argument) { gEvents.push_back("trigger " + std::to_string(argument)); }
void OnDone(CBlitActor*, Glib::ustring const& name) { gEvents.push_back("done " + name.raw()); }

const char kFolder[] = "/PX/Bulk/ProgramFiles/Sprite/";

CBlitActor* Load(const std::string& json, bool skippable = true) {
  pxtest::WriteFile(std::string(kFolder) + "actor.json", json);
  auto* actor = new CBlitActor;
  actor->setTriggerFunction(OnTrigger);
  actor->setAnimationDoneFunction(OnDone);
  actor->setSkippable(skippable);
  actor->loadJson(std::string(kFolder) + "actor.json");
  return actor;
}
}  // namespace

TEST(BlitActor, Timing) {
  // Four frames of 100 ms: "a" is frames 0 and 1, "b" frames 2 and 3; frame 1 fires trigger 7
  // and frame 3 stops the actor. "plain" has four frames and no labels.
  const std::string labelled = R"({"Animation":[
      {"Label":"a","Duration":100},
      {"Duration":100,"Operations":[{"Opcode":3,"Oparg":7},{"Opcode":9,"Oparg":1}]},
      {"Label":"b","Duration":100},
      {"Duration":100,"Operations":[{"Opcode":4}]}]})";
  const std::string plain = R"({"Animation":[{"Duration":100},{"Duration":100},{"Duration":100},{"Duration":100}]})";
  struct Case {
    const char* name;
    const std::string& file;
    bool skippable;
    std::vector<int> updates;
    int frame;
    unsigned frameTime;
    bool playing;
    std::vector<std::string> events;
  } cases[] = {
      {"skippable passes frames", plain, true, {250}, 2, 50, true, {}},
      {"one frame per update", plain, false, {250}, 1, 150, true, {}},
      {"carried time", plain, false, {250, 0}, 2, 50, true, {}},
      {"last frame stops, the unnamed animation ends", plain, true, {1000}, 3, 600, false, {"done "}},
      {"a trigger ends the update", labelled, true, {350}, 1, 250, true, {"trigger 7"}},
      {"an animation's end ends the update", labelled, true, {350, 0}, 2, 150, true, {"trigger 7", "done a"}},
      {"opcode 4 stops on its frame", labelled, true, {350, 0, 0}, 3, 50, false, {"trigger 7", "done a"}},
      {"stopped: nothing moves", labelled, true, {350, 0, 0, 500}, 3, 50, false, {"trigger 7", "done a"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gEvents.clear();
    CBlitActor* actor = Load(c.file, c.skippable);
    for (int ms : c.updates) actor->update(ms);
    EXPECT_EQ(c.frame, actor->currentFrame());
    EXPECT_EQ(c.frameTime, actor->frameTime());
    EXPECT_EQ(c.playing, (actor->flags() & CBlitActor::kPlaying) != 0);
    EXPECT_EQ(c.events, gEvents);
    delete actor;
  }
}

// Play after an opcode 4 goes on with the stopped frame's remaining time.
TEST(BlitActor, PlayAfterAStop) {
  gEvents.clear();
  CBlitActor* actor = Load(R"({"Animation":[{"Duration":100},{"Duration":100,"Operations":[{"Opcode":4}]},
      {"Duration":100},{"Duration":100}]})");
  actor->update(150);
  EXPECT_EQ(1, actor->currentFrame());
  actor->play();
  actor->update(60);  // 50 + 60 reaches the end of frame 1
  EXPECT_EQ(2, actor->currentFrame());
  EXPECT_EQ(10u, actor->frameTime());
  delete actor;
}

// Billboards: x = actor x + Position[0], y = 240 - actor y - Position[1], drawn less the
// registration x and plus the registration y; an ID already in the pool reuses its billboard.
TEST(BlitActor, BillboardsFromTheFile) {
  Host::Image red;
  red.width = red.height = 2;
  red.pixels.assign(4, 0xFFFF0000);
  pxtest::MakeDirs(kFolder);
  Host::WritePng(red, pxtest::Host(std::string(kFolder) + "red.png"));
  Host::ClearCapturedAsserts();
  CBlitActor* actor = Load(R"({"Position":[5,30],"Animation":[
      {"Duration":100,"Children":[{"ElementType":1,"ID":0,"URL":"red.png","Position":[10,20],"Reg":[1,2]}]},
      {"Duration":100,"Children":[{"ElementType":1,"ID":0,"URL":"none.png","Position":[0,0]},
                                   {"ElementType":1,"ID":-1,"URL":"red.png"}]}]})");
  EXPECT_EQ(1u, Host::CapturedAsserts().size());  // the negative ID is reported and skipped
  CBlitBuffer screen;
  for (int frame = 0; frame < 2; ++frame) {
    screen.createNew(64, 240);
    screen.blitRect(tRect{0, 64, 0, 240}, 0, 0, 0, 255, false);
    actor->draw(screen);
    EXPECT_EQ(0xFFFF0000u, blittest::Argb(screen, 14, 192)) << frame;  // (15 - 1, 190 + 2)
    EXPECT_EQ(0xFF000000u, blittest::Argb(screen, 16, 192)) << frame;
    actor->update(100);
  }
  delete actor;
  CBlitActor* unplaced = Load(R"({"Position":[10],"Animation":[{"Duration":1}]})");
  EXPECT_EQ(0, unplaced->mPositionX);
  EXPECT_EQ(0, unplaced->mPositionY);
  delete unplaced;
}

// A sound in the default audio folder when it is there, else the asset lookup; an empty folder
// means the running title's own.
TEST(BlitActor, SoundPaths) {
  const std::string doc =
      R"({"Animation":[{"Duration":10},{"Duration":10,"Operations":[{"Opcode":5,"Oparg":["pop"]}]}]})";
  pxtest::WriteFile("/sounds/pop.ogg", "x");
  CSystemData::Instance()->SetCurrentTitlePath(kFolder);
  const std::string lookedUp = CSystemData::Instance()->FindAudio("pop.ogg").raw();
  struct Case {
    const char* folder;
    std::string expected;
  } cases[] = {{"/sounds/", "/sounds/pop.ogg"}, {"/nowhere/", lookedUp}, {"", std::string(kFolder) + "pop.ogg"}};
  pxtest::WriteFile(std::string(kFolder) + "pop.ogg", "x");
  for (const Case& c : cases) {
    Host::ResetAudio();
    CBlitActor* actor = Load(doc);
    actor->setDefaultAudioPath(c.folder);
    actor->update(10);
    const auto starts = Host::AudioStarts();
    ASSERT_EQ(1u, starts.size()) << c.folder;
    EXPECT_EQ(c.expected, starts[0].path) << c.folder;
    EXPECT_EQ(100u, starts[0].volume);
    delete actor;
  }
}

TEST(BlitActor, MalformedFilesAreReported) {
  struct Case {
    const char* json;
    const char* message;
  } cases[] = {
      {"[1]", "CBlitActor::loadJson outermost container is not an object\n"},
      {"{}", "CBlitActor::loadJson no member Animation\n"},
      {R"({"Animation":{}})", "CBlitActor::loadJson Animation is not array\n"},
      {R"({"Position":3,"Animation":[]})", "CBlitActor::loadJson Position is not Array"},
      {R"({"Animation":[{"Label":1,"Duration":1}]})", "CBlitActor::loadJson Label is not a string\n"},
      {R"({"Animation":[{"Label":"a","Duration":1},{"Label":"a","Duration":1}]})",
       "CBlitActor::loadJson duplicate animation name a\n"},
      {R"({"Animation":[{}]})", "CBlitActorFrame::CBlitActorFrame no member Duration"},
      {R"({"Animation":[{"Duration":-1}]})", "CBlitActorFrame::CBlitActorFrame Duration is not an unsigned int"},
      {R"({"Animation":[{"Duration":1,"Children":{}}]})", "CBlitActorFrame::CBlitActorFrame Children is not an array"},
      {R"({"Animation":[{"Duration":1,"Operations":[{}]}]})",
       "CBlitActorOperation::CBlitActorOperation Operation no member Opcode"},
      {R"({"Animation":[{"Duration":1,"Operations":[{"Opcode":"3"}]}]})",
       "CBlitActorOperation::CBlitActorOperation Operation Opcode is not an int"},
      {R"({"Animation":[{"Duration":1,"Operations":[{"Opcode":3,"Oparg":[1]}]}]})",
       "CBlitActorFrame::CBlitActorFrame Operation Oparg is not an int"},
      {R"({"Animation":[{"Duration":1,"Operations":[{"Opcode":5,"Oparg":[]}]}]})",
       "CBlitActorOperation::CBlitActorOperation Operation, Play Audio Oparg has no audio string"},
      {R"({"Animation":[{"Duration":1,"Operations":[{"Opcode":5,"Oparg":[2]}]}]})",
       "CBlitActorOperation::CBlitActorOperation Operation, Play Audio Oparg element not a String"},
      {R"({"Animation":[{"Duration":1,"Operations":[{"Opcode":5,"Oparg":"pop"}]}]})",
       "CBlitActorFrame::CBlitActorFrame Operation, Play Audio Oparg is not an Int or an Array"},
      {R"({"Animation":[{"Duration":1,"Children":[{"ID":0}]}]})",
       "CBlitBillboard::CBlitBillboard value does not have a ElementType"},
      {R"({"Animation":[{"Duration":1,"Children":[{"ElementType":"x","ID":0}]}]})",
       "CBlitBillboard::CBlitBillboard value ElementType is not an int"},
      {R"({"Animation":[{"Duration":1,"Children":[{"ElementType":1}]}]})",
       "CBlitBillboard::CBlitBillboard no ID number"},
      {R"({"Animation":[{"Duration":1,"Children":[{"ElementType":1,"ID":"0"}]}]})",
       "CBlitBillboard::CBlitBillboard ID is not an integer"},
      {R"({"Animation":[{"Duration":1,"Children":[{"ElementType":1,"ID":0,"URL":1}]}]})",
       "CBlitBillboard::CBlitBillboard URL is not a string"},
      {R"({"Animation":[{"Duration":1,"Children":[{"ElementType":1,"ID":0,"Position":1}]}]})",
       "CBlitBillboard::CBlitBillboard Position is not Array"},
      {R"({"Animation":[{"Duration":1,"Children":[{"ElementType":1,"ID":0,"Reg":1}]}]})",
       "CBlitBillboard::CBlitBillboard reg is not Array"},
  };
  for (const Case& c : cases) {
    Host::ClearCapturedAsserts();
    CBlitActor* actor = Load(c.json);
    ASSERT_FALSE(Host::CapturedAsserts().empty()) << c.json;
    EXPECT_EQ(0u, Host::CapturedAsserts()[0].find(c.message)) << c.json << "\n" << Host::CapturedAsserts()[0];
    actor->update(5);  // whatever was read plays without harm
    CBlitBuffer screen;
    screen.createNew(8, 8);
    actor->draw(screen);
    delete actor;
  }
}

namespace {
// A square picture, transparent but for an opaque red 4 x 4 block at its top-left corner.
void WriteCornerPicture(const std::string& logical, int size) {
  Host::Image image;
  image.width = image.height = size;
  image.pixels.assign(static_cast<size_t>(size) * size, 0);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) image.pixels[static_cast<size_t>(y) * size + x] = 0xFFFF0000;
  pxtest::MakeDirs(kFolder);
  ASSERT_TRUE(Host::WritePng(image, pxtest::Host(logical)));
}

// One frame whose children, with IDs 0 to count - 1, name the pictures urls[i % urls.size()]
// and stand 8 pixels apart in the top row.
std::string RowOfChildren(int count, const std::vector<std::string>& urls) {
  std::string json = R"({"Animation":[{"Duration":100,"Children":[)";
  for (int i = 0; i < count; ++i) {
    json += (i ? "," : "") + std::string(R"({"ElementType":1,"ID":)") + std::to_string(i) + R"(,"URL":")" +
            urls[static_cast<size_t>(i) % urls.size()] + R"(","Position":[)" + std::to_string(8 * i) + ",230]}";
  }
  return json + "]}]}";
}

// Which of the row's count places show the red corner (at x = 8 i, y = 10).
std::string RedPlaces(CBlitActor& actor, int count) {
  CBlitBuffer screen;
  screen.createNew(8 * count, 240);
  screen.blitRect(tRect{0, static_cast<int16_t>(8 * count), 0, 240}, 0, 0, 0, 255, false);
  actor.draw(screen);
  std::string places;
  for (int i = 0; i < count; ++i) {
    const bool red = blittest::Argb(screen, 8 * i + 1, 11) == 0xFFFF0000u;
    EXPECT_EQ(0xFF000000u, blittest::Argb(screen, 8 * i + 5, 11)) << i;
    places += red ? 'x' : '.';
  }
  return places;
}
}  // namespace

// Children that name one picture share its pixels: it is decoded once, whatever their number.
TEST(BlitActor, OnePictureNamedByManyChildrenIsDecodedOnce) {
  const int kSize = 1024, kChildren = 32;
  WriteCornerPicture(std::string(kFolder) + "big.png", kSize);
  const size_t picture = static_cast<size_t>(kSize) * kSize * 4;
  const size_t before = alloctest::ThreadBytes();
  CBlitActor* actor = Load(RowOfChildren(kChildren, {"big.png"}));
  const size_t bytes = alloctest::ThreadBytes() - before;
  RecordProperty("load_kib", static_cast<int>(bytes >> 10));
  EXPECT_LT(bytes, picture + picture / 2);  // one decode, and the file's few kilobytes
  EXPECT_EQ(std::string(kChildren, 'x'), RedPlaces(*actor, kChildren));
  delete actor;
}

// An actor holds at most 64 MiB of decoded pictures: a picture that would pass it is refused by
// its header, before it is decoded, and its billboards stay empty.
TEST(BlitActor, PicturesPastTheActorsBoundAreRefusedBeforeDecoding) {
  const int kSize = 2048;  // 16 MiB decoded: four of them fill the bound
  const std::string first = std::string(kFolder) + "p0.png";
  WriteCornerPicture(first, kSize);
  const std::string png = pxtest::ReadFile(first);
  std::vector<std::string> urls;
  for (int i = 0; i < 5; ++i) {
    urls.push_back("p" + std::to_string(i) + ".png");
    pxtest::WriteFile(std::string(kFolder) + urls.back(), png);
  }
  Host::ClearCapturedDebug();
  const size_t before = alloctest::ThreadBytes();
  CBlitActor* actor = Load(RowOfChildren(6, urls));
  const size_t bytes = alloctest::ThreadBytes() - before;
  EXPECT_LT(bytes, (size_t{64} << 20) + (size_t{4} << 20));
  EXPECT_EQ("xxxx.x", RedPlaces(*actor, 6));  // the sixth child names p0.png again
  EXPECT_NE(std::string::npos,
            Host::CapturedDebugText().find("CBlitActor::loadJson image " + std::string(kFolder) +
                                           "p4.png refused: the actor's images would pass 67108864 bytes"));
  delete actor;
}

// A load that runs out of memory anywhere is refused whole: the actor plays on as it was.
// (The file names no picture: running out inside the PNG decoder is that decoder's own test.)
TEST(BlitActor, LoadOutOfMemoryIsRefusedWhole) {
  const std::string idle = std::string(kFolder) + "idle.json";
  const std::string walk = std::string(kFolder) + "walk.json";
  pxtest::WriteFile(idle, R"({"Animation":[{"Label":"idle","Duration":100}]})");
  pxtest::WriteFile(walk, R"({"Position":[3,4],"Animation":[{"Label":"walk","Duration":100,
      "Children":[{"ElementType":1,"ID":0,"Position":[0,230]}]},
      {"Duration":100,"Operations":[{"Opcode":3,"Oparg":2}]}]})");
  // Every allocation from the n-th on fails (nothing to spare for the refusal either), or only
  // the n-th (the refusal is then logged).
  for (bool once : {false, true}) {
    for (long n = 0;; ++n) {
      SCOPED_TRACE((once ? "allocation " : "from allocation ") + std::to_string(n));
      gEvents.clear();
      Host::ClearCapturedDebug();
      CBlitActor actor;
      actor.setAnimationDoneFunction(OnDone);
      actor.setTriggerFunction(OnTrigger);
      actor.loadJson(idle);
      bool threw = false;
      Glib::ustring path(walk);  // the caller's own copy, made before memory runs short
      if (once)
        alloctest::FailAt(n);
      else
        alloctest::FailFrom(n);
      try {
        actor.loadJson(std::move(path));
      } catch (...) { threw = true; }
      const bool refused = alloctest::Lift() > 0;
      ASSERT_FALSE(threw);
      actor.update(100);
      EXPECT_EQ(std::vector<std::string>{"done idle"}, gEvents);
      const bool logged = Host::CapturedDebugText().find("CBlitActor::loadJson out of memory, load of " + walk +
                                                         " refused") != std::string::npos;
      if (refused && (logged || !once)) {
        EXPECT_EQ(0, actor.currentFrame());
        EXPECT_EQ(0, actor.mPositionX);
        EXPECT_FALSE(actor.flags() & CBlitActor::kPlaying);
      } else {
        // Loaded whole: no allocation failed, or the one that did was survived inside the load.
        EXPECT_EQ(1, actor.currentFrame());
        EXPECT_EQ(3, actor.mPositionX);
        EXPECT_TRUE(actor.flags() & CBlitActor::kPlaying);
        actor.update(100);
        EXPECT_EQ((std::vector<std::string>{"done idle", "trigger 2"}), gEvents);
        if (!refused) break;
      }
      if (testing::Test::HasFailure()) return;
    }
  }
}
