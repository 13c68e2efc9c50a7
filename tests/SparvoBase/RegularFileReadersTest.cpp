// The framework's readers of files a title delivers, against what the file system can put at the
// name: a regular file is read as before; a FIFO, a link to /dev/zero or a folder fails as a file
// that does not open, at once, and is left where it was.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <SparvoBase/BlitActor.h>
#include <SparvoBase/BlitBuffer.h>
#include <SparvoJSON/SystemData.h>
#include "BlitTestSupport.h"
#include "BoundedChild.h"
#include "DeviceRootEnvironment.h"
#include "FileKinds.h"
#include "Plovix/Tessel/Host/AudioControl.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "Plovix/Tessel/Host/DisplayControl.h"

// A namespace of its own: the program is compiled in batches of sources.
namespace regularfiles {

namespace Host = Plovix::Tessel::Host;

enum Answer { kRead = 0, kRefused = 1, kOther = 2 };

Answer Of(bool read, bool refused) { return read ? kRead : refused ? kRefused : kOther; }

const std::string kFolder = "/PX/Bulk/ProgramFiles/Sprite/";
const std::string kPicture = kFolder + "kind.png";
const std::string kSound = "/sounds/pop.ogg";

bool Logged(const std::string& text) {
  for (const auto& line : Host::CapturedDebug()) {
    if (line.text == text) return true;
  }
  return false;
}

Answer BlitBuffer() {
  CBlitBuffer b;
  b.createFromPng(kPicture);
  return Of(b.format == Plovix::Tessel::kPixelFormatARGB8888 && b.width == 2 && b.height == 2,
            b.format == 0 && Logged("CBlitBuffer::createFromPng unable to open png " + kPicture));
}

CBlitActor* LoadActor(const std::string& json) {
  pxtest::WriteFile(kFolder + "actor.json", json);
  CBlitActor* actor = new CBlitActor;
  actor->loadJson(kFolder + "actor.json");
  return actor;
}

// A sprite's picture: drawn when it is a file, passed over (as a picture that does not open) else.
Answer SpritePicture() {
  CBlitActor* actor =
      LoadActor(R"({"Animation":[{"Duration":100,"Children":[{"ElementType":1,"ID":0,"URL":"kind.png"}]}]})");
  CBlitBuffer screen;
  screen.createNew(16, 16);
  screen.blitRect(tRect{0, 16, 0, 16}, 0, 0, 0, 255, false);
  actor->draw(screen);
  delete actor;
  const uint32_t pixel = blittest::Argb(screen, 0, 0);
  return Of(pixel == 0xFFFF0000u,
            pixel == 0xFF000000u && Logged("CBlitBuffer::createFromPng unable to open png " + kPicture));
}

// A sprite's sound: the default folder's file when it is one, else the asset lookup's.
Answer SpriteSound() {
  CSystemData::Instance()->SetCurrentTitlePath(kFolder);
  const std::string lookedUp = CSystemData::Instance()->FindAudio("pop.ogg").raw();
  CBlitActor* actor =
      LoadActor(R"({"Animation":[{"Duration":10},{"Duration":10,"Operations":[{"Opcode":5,"Oparg":["pop"]}]}]})");
  actor->setDefaultAudioPath("/sounds/");
  Host::ResetAudio();
  actor->update(10);
  delete actor;
  const auto starts = Host::AudioStarts();
  if (starts.size() != 1) return kOther;
  return Of(starts[0].path == kSound, starts[0].path == lookedUp);
}

struct Reader {
  const char* name;
  std::string path;
  std::string content;
  std::function<Answer()> read;
};

}  // namespace regularfiles

TEST(RegularFileReaders, OnlyARegularFileIsReadAndNothingElseBlocks) {
  using namespace regularfiles;
  Host::Image red;
  red.width = red.height = 2;
  red.pixels.assign(4, 0xFFFF0000);
  pxtest::MakeDirs(kFolder);
  ASSERT_TRUE(Host::WritePng(red, pxtest::Host(kFolder + "red.png")));
  const std::string png = pxtest::ReadFile(kFolder + "red.png");
  const Reader readers[] = {
      {"CBlitBuffer::createFromPng", kPicture, png, BlitBuffer},
      {"sprite picture", kPicture, png, SpritePicture},
      {"sprite sound", kSound, "x", SpriteSound},
  };
  for (const Reader& reader : readers) {
    for (pxtest::FileKind kind : pxtest::kFileKinds) {
      SCOPED_TRACE(std::string(reader.name) + " on a " + pxtest::NameOf(kind));
      ASSERT_TRUE(pxtest::PlaceKind(reader.path, kind, reader.content));
      const int answer = pxtest::InBoundedChild([&] {
        Host::ClearCapturedDebug();
        return reader.read();
      });
      EXPECT_EQ(kind == pxtest::FileKind::kRegular ? kRead : kRefused, answer);
      EXPECT_TRUE(pxtest::StillKind(reader.path, kind));
    }
  }
}
