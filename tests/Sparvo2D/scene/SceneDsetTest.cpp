// The dataset loader's element form: sprite cels, billboards and avatar pieces made from
// dataset records, against what the JSON loader makes of the same scene; record IDs; sheet
// names before the default path.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>

#include <Sparvo2D/CSceneLoaderDset.h>
#include <Sparvo2D/CSceneLoaderJson.h>
#include <Sparvo2D/CTextureManager.h>
#include <Sparvo2D/CTextureSheet.h>
#include <SparvoJSON/Dataset.h>
#include "DeviceRootEnvironment.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "actor/ActorTestSupport.h"
#include "actor/ActorWriter.h"
#include "avatar/CostumeTestSupport.h"
#include "texture/TextureTestSupport.h"

using dsettest::ActorDesc;
using dsettest::At;
using dsettest::DsetWriter;

namespace {

const std::string kSceneDsetDir = "/PX/Bulk/SceneDset/";

// Shared billboard and piece IDs, a turned and scaled billboard, and
// operations that are sorted, stripped of their argument (5) or dropped (9).
ActorDesc SampleSceneActor() {
  ActorDesc d;
  ActorDesc::Element turned = At(40, 20, 2);
  turned.rotation = 90;
  turned.scale[0] = 2;
  turned.reg[0] = 4;
  d.cels = {
      {"", 0, 100, {{3, 7}}, {{0, "red.png", At(0, 0)}, {1, "red.png", At(8, 0)}}, {}},
      {"",
       1,
       200,
       {{1, 0}, {2, 4}},
       {{0, "red.png", At(0, 0)}, {2, "glass.png", At(4, 4, 1)}},
       {{0, "arm", "left", At(20, 10, 0.5)}}},
      {"",
       2,
       50,
       {{5, 7}, {9, 1}, {4, 0}},
       {{3, "glass.png", turned}},
       {{0, "arm", "left", At(0, 0)}, {1, "arm", "left", At(30, 0, 0.5)}}},
  };
  return d;
}

std::string Ops(CSpriteCel& cel, bool enter) {
  CSpriteCel::iterator b, e;
  if (enter)
    cel.getEnterOpcodeIterators(b, e);
  else
    cel.getExitOpcodeIterators(b, e);
  std::ostringstream out;
  for (; b != e; ++b) out << b->opcode << ":" << b->argument << " ";
  return out.str();
}

// A cel as comparable text: its time, operations and sorted triangles.
std::string Describe(const boost::shared_ptr<CSpriteCel>& cel) {
  if (!cel) return "no cel";
  std::ostringstream out;
  out << "duration " << cel->duration << " enter " << Ops(*cel, true) << "exit " << Ops(*cel, false) << "\n"
      << actortest::Triangles(cel->getChunks());
  return out.str();
}

// The records a link of the blob refers to, as a title follows them.
template <typename Record>
const Record* Follow(const boost::shared_array<unsigned char>& blob, const tDsetLink& link) {
  return reinterpret_cast<const Record*>(DatasetFollowLink(blob.get(), reinterpret_cast<const unsigned char*>(&link)));
}

CTexture* TextureOf(const boost::shared_ptr<CGraphicElement>& element) {
  if (!element || element->getChunks().empty()) return nullptr;
  auto* t = dynamic_cast<CTexturedChunk*>(element->getChunks()[0].get());
  return t ? t->mTexture.get() : nullptr;
}

class SceneDset : public testing::Test {
 protected:
  void SetUp() override {
    texturetest::InitContext();
    costumetest::WriteActorArt(kSceneDsetDir, costume);
    for (CSceneLoaderDset* l : {&dset, &bare}) l->setDefaultPath(kSceneDsetDir);
    dset.setCostume(&costume);
    json.setCostume(&costume);
    json.setDefaultPath(kSceneDsetDir);
  }

  // Loads the dataset into the loader; records are then found through the writer's links.
  bool Load(CSceneLoaderDset& loader, const ActorDesc& d, const std::string& stem) {
    written = dsettest::ActorDset(d);
    const tDsetActor2D* root = nullptr;
    if (!loader.loadActorDataset(written.Write(kSceneDsetDir + stem), root)) return false;
    base = reinterpret_cast<const unsigned char*>(root) - Link(8);
    return true;
  }
  uint32_t Link(uint32_t at) const {
    uint32_t v = 0;
    std::memcpy(&v, &written.bytes.at(at), 4);
    return v;
  }
  uint32_t CelAt(int c) const { return Link(Link(8) + 40) + CSceneLoaderDset::kSpriteCelSize * c; }
  const tDsetSpriteCel* Cel(int c) const { return reinterpret_cast<const tDsetSpriteCel*>(base + CelAt(c)); }
  const tDsetBillboard* Board(int c, int b) const {
    return reinterpret_cast<const tDsetBillboard*>(base + Link(CelAt(c) + 20) + 44 * b);
  }
  const tDsetAvatarPiece* Piece(int c, int p) const {
    return reinterpret_cast<const tDsetAvatarPiece*>(base + Link(CelAt(c) + 28) + 48 * p);
  }

  std::vector<boost::shared_ptr<CSpriteCel>> JsonCels(const ActorDesc& d) {
    pxtest::WriteFile(kSceneDsetDir + "scene.json", dsettest::CelsJson(d));
    std::string path = kSceneDsetDir + "scene.json";
    std::vector<boost::shared_ptr<CSpriteCel>> cels;
    for (const auto& e : json.parseJsonFile(&path[0])) cels.push_back(boost::dynamic_pointer_cast<CSpriteCel>(e));
    return cels;
  }

  AvatarCostume costume;
  CSceneLoaderDset dset, bare;  // bare: no costume
  CSceneLoaderJson json;
  DsetWriter written;
  const unsigned char* base = nullptr;
};

}  // namespace

TEST_F(SceneDset, CelsMatchTheJsonLoader) {
  const ActorDesc d = SampleSceneActor();
  ASSERT_TRUE(Load(dset, d, "cels"));
  const auto fromJson = JsonCels(d);
  ASSERT_EQ(3u, fromJson.size());
  std::vector<boost::shared_ptr<CSpriteCel>> fromDset;
  for (int c = 0; c < 3; ++c) {
    SCOPED_TRACE(c);
    fromDset.push_back(dset.parseSpriteCel(Cel(c)));
    ASSERT_TRUE(fromDset.back());
    EXPECT_EQ(Describe(fromJson[c]), Describe(fromDset.back()));
  }
  // The opaque red pair merges into one chunk; red, glass and the piece stay apart.
  EXPECT_EQ(1u, fromDset[0]->getChunks().size());
  EXPECT_EQ(3u, fromDset[1]->getChunks().size());
  EXPECT_EQ("5:0 4:0 ", Ops(*fromDset[2], true));
  EXPECT_EQ("1:0 2:4 ", Ops(*fromDset[1], false));
  EXPECT_EQ(200, fromDset[1]->duration);
  // Cels are not kept by ID: the same record makes a new cel.
  EXPECT_NE(fromDset[0], dset.parseSpriteCel(Cel(0)));
}

TEST_F(SceneDset, IdsShareAndNumberElements) {
  ActorDesc d;
  ActorDesc::Element tinted = At(1.5, 2.25, 3);
  tinted.rotation = 45;
  const int colour[4] = {255, 128, 64, 200};
  std::copy(colour, colour + 4, tinted.color);
  d.cels = {
      {"",
       0,
       10,
       {},
       {{0, "red.png", tinted}, {1, "red.png", At(8, 0)}, {3, "glass.png", At(0, 8, 1)}, {3, "glass.png", At(8, 8, 2)}},
       {{0, "arm", "left", At(20, 10)}}},
      {"", 1, 10, {}, {{0, "other.png", At(9, 9)}}, {{0, "leg", "right", At(0, 0)}}}};
  ASSERT_TRUE(Load(dset, d, "ids"));
  const boost::shared_ptr<CBillboard> first = dset.parseBillboard(Board(0, 0));
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->getVisibility());
  EXPECT_EQ(98304, first->getX().raw());
  EXPECT_EQ(147456, first->getY().raw());
  EXPECT_EQ(196608, first->getZ().raw());
  EXPECT_EQ(45.0, first->getRotation().toReal());
  EXPECT_EQ(128, first->getColor().g);
  EXPECT_EQ(200, first->getColor().a);
  EXPECT_EQ(1u, first->getChunks().size());
  const auto second = dset.parseBillboard(Board(0, 1));
  EXPECT_NE(first, second);

  // ID 3 after 0 and 1 is logged and becomes object 2; the next ID 3 makes object 3.
  const auto third = dset.parseBillboard(Board(0, 2));
  EXPECT_EQ(1, texturetest::Logged("CSceneLoaderDset::parseBillboard ID number is wrong, got 3, expected 2\n"));
  const auto fourth = dset.parseBillboard(Board(0, 3));
  ASSERT_TRUE(third && fourth);
  EXPECT_NE(third, fourth);
  EXPECT_EQ(8.0, fourth->getX().toReal());
  EXPECT_EQ(0, texturetest::Logged("CSceneLoaderDset::parseBillboard ID number is wrong, got 3, expected 3\n"));

  // A known ID stands for its object; the rest of the record is not read.
  Plovix::Tessel::Host::ClearCapturedAsserts();
  EXPECT_EQ(first, dset.parseBillboard(Board(1, 0)));
  EXPECT_EQ(1.5, first->getX().toReal());
  EXPECT_FALSE(texturetest::Asserted("other.png"));

  const auto piece = dset.parseAvatarPiece(Piece(0, 0));
  ASSERT_TRUE(piece);
  EXPECT_EQ(1u, piece->getChunks().size());
  EXPECT_EQ(20.0, piece->getX().toReal());
  EXPECT_EQ(piece, dset.parseAvatarPiece(Piece(1, 0)));

  // Without a costume the piece is reported and made all the same, with nothing to draw.
  ASSERT_TRUE(Load(bare, d, "ids"));
  Plovix::Tessel::Host::ClearCapturedAsserts();
  const auto lone = bare.parseAvatarPiece(Piece(0, 0));
  ASSERT_TRUE(lone);
  EXPECT_TRUE(texturetest::Asserted("CSceneLoaderDset::parseAvatarPiece - no costume defined"));
  EXPECT_TRUE(lone->getChunks().empty());
  EXPECT_EQ(20.0, lone->getX().toReal());
}

TEST_F(SceneDset, SheetNameShadowsTheDefaultPath) {
  // The sheet holds a green picture named like the red file under the default path.
  costumetest::WritePicture(kSceneDsetDir + "sheet.png", 16, 8, [](int c, int) {
    return c < 8 ? gltest::Rgba{0, 255, 0, 255} : gltest::Rgba{0, 0, 0, 255};
  });
  pxtest::WriteFile(kSceneDsetDir + "sheet.json", R"({"ImageData": [{"Bitmap": "sheet.png", "Images": [
                                              {"Name": "red.png", "P1": [0, 0], "P2": [8, 8]}]}]})");
  CTextureSheet sheet(kSceneDsetDir + "sheet.json");
  ASSERT_TRUE(sheet.getElement("red.png").texture);
  dset.setTextureSheet(&sheet);
  json.setTextureSheet(&sheet);
  ActorDesc d;
  d.cels = {{"", 0, 10, {}, {{0, "red.png", At(0, 0)}, {1, "glass.png", At(8, 0)}}, {}}};
  ASSERT_TRUE(Load(dset, d, "sheet"));

  EXPECT_EQ(sheet.getElement("red.png").texture.get(), TextureOf(dset.parseBillboard(Board(0, 0))));
  // Not in the sheet: the file under the default path.
  const auto glass = dset.parseBillboard(Board(0, 1));
  ASSERT_TRUE(CTextureManager::Instance()->get(kSceneDsetDir + "glass.png"));
  EXPECT_EQ(CTextureManager::Instance()->get(kSceneDsetDir + "glass.png").get(), TextureOf(glass));
  EXPECT_FALSE(texturetest::Asserted("did not load"));

  // The cel, through a fresh loader, is what the JSON loader makes with the same sheet.
  CSceneLoaderDset again;
  again.setDefaultPath(kSceneDsetDir);
  again.setTextureSheet(&sheet);
  ASSERT_TRUE(Load(again, d, "sheet"));
  EXPECT_EQ(Describe(JsonCels(d)[0]), Describe(again.parseSpriteCel(Cel(0))));
}

// A title's order: loaders set up, the blob from LoadDset, records followed through their
// layouts and parsed while the title holds the array.
TEST_F(SceneDset, RecordsOfABlobTheTitleHoldsParseInBothForms) {
  ActorDesc d = SampleSceneActor();
  const int tint[4] = {10, 20, 30, 40};
  std::copy(tint, tint + 4, d.cels[1].billboards[1].element.color);
  const std::string path = dsettest::ActorDset(d).Write(kSceneDsetDir + "order");
  CSceneLoaderDset elements, chunks;
  for (CSceneLoaderDset* l : {&elements, &chunks}) {
    l->setCostume(&costume);
    l->setDefaultPath(kSceneDsetDir);
  }
  void* root = nullptr;
  boost::shared_array<unsigned char> blob = CSceneLoaderDset::LoadDset(path, root);
  ASSERT_TRUE(blob && root);
  const tDsetActor2D* actor = static_cast<const tDsetActor2D*>(root);
  ASSERT_EQ(3u, actor->celCount);
  const tDsetSpriteCel* cels = Follow<tDsetSpriteCel>(blob, actor->cels);
  EXPECT_EQ(200, cels[1].duration);

  const auto fromJson = JsonCels(d);
  ASSERT_EQ(3u, fromJson.size());
  for (int c = 0; c < 3; ++c) EXPECT_EQ(Describe(fromJson[c]), Describe(elements.parseSpriteCel(&cels[c]))) << c;
  unsigned short duration = 0;
  std::vector<operation> enter, exit;
  std::vector<boost::shared_ptr<CDrawChunk>> frame;
  chunks.parseSpriteCel(&cels[1], duration, enter, exit, frame);
  EXPECT_EQ(200, duration);
  EXPECT_EQ(2u, exit.size());
  EXPECT_EQ(actortest::Triangles(fromJson[1]->getChunks()), actortest::Triangles(frame));

  const tDsetBillboard* boards = Follow<tDsetBillboard>(blob, cels[1].billboards);
  EXPECT_EQ(2, boards[1].id);
  tColor colour{0, 0, 0, 0};
  elements.parseColorPortion(&boards[1].element.color, colour);
  EXPECT_EQ((std::vector<int>{10, 20, 30, 40}), (std::vector<int>{colour.r, colour.g, colour.b, colour.a}));
  CBillboard element;
  chunks.parseGraphicElementPortion(&boards[1].element, &element);
  EXPECT_EQ(4.0, element.getX().toReal());
  EXPECT_EQ(40, element.getColor().a);

  // A copy of a record elsewhere, and the blob's records once the title let go of it.
  Plovix::Tessel::Host::ClearCapturedAsserts();
  const tDsetBillboard stray = boards[0];
  EXPECT_FALSE(CSceneLoaderDset().parseBillboard(&stray));
  EXPECT_TRUE(texturetest::Asserted("CSceneLoaderDset::parseBillboard record is not inside the dataset"));
  const tDsetSpriteCel* released = &cels[0];
  blob.reset();
  EXPECT_FALSE(CSceneLoaderDset().parseSpriteCel(released));
  EXPECT_TRUE(texturetest::Asserted("CSceneLoaderDset::parseSpriteCel record is not inside the dataset"));
}
