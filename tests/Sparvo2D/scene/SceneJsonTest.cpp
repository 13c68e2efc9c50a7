// The JSON scene loader: a scene of every kind with shared, skipped and negative IDs, the
// conversions of the transform keys, actor instancing, and its report strings.
#include <gtest/gtest.h>

#include <Sparvo2D/CSceneLoaderJson.h>
#include "DeviceRootEnvironment.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "actor/ActorTestSupport.h"
#include "avatar/CostumeTestSupport.h"
#include "scene/DsetWriter.h"
#include "texture/TextureTestSupport.h"

using boost::dynamic_pointer_cast;

namespace {

// Folder under the device root where each test writes its pictures, costume and scene files; the
// loader's default path points here, so relative URLs like "red.png" resolve to files in it.
const std::string kSceneDir = "/PX/Bulk/Scene/";

// Each test starts with a texture context, an 8x8 red picture, and a 16x16 picture behind a
// costume whose one component "arm" has the variation "left". The fixture's loader is bound to
// that costume and folder.
class SceneJson : public testing::Test {
 protected:
  void SetUp() override {
    // The texture context is set up before any picture is written or the costume is read.
    texturetest::InitContext();
    costumetest::WritePicture(kSceneDir + "red.png", 8, 8, [](int, int) { return gltest::Rgba{255, 0, 0, 255}; });
    costumetest::WritePicture(kSceneDir + "piece.png", 16, 16, [](int, int) { return gltest::Rgba{0, 255, 0, 255}; });
    dsettest::CostumeDesc d;
    // A single level of size 100 on piece.png, with variation "left" cut from pixels (2,2) to
    // (14,10) and its reg point at (2,10).
    d.levels = {{100, "piece.png", {{"arm", {{"left", {2, 2, 14, 10}, {2, 10}}}}}}};
    pxtest::WriteFile(kSceneDir + "costume.json", dsettest::CostumeJson(d));
    // Avatar pieces in a scene find "arm"/"left" only through this costume, which the loader gets
    // on the next line.
    costume.addFromJson(kSceneDir + "costume.json", nullptr, 0);
    loader.setCostume(&costume);
    loader.setDefaultPath(kSceneDir);
  }
  // Writes the text to scene.json and parses it with the fixture's one loader, giving one
  // top-level element per array entry.
  std::vector<boost::shared_ptr<CGraphicElement>> Parse(const std::string& text) {
    pxtest::WriteFile(kSceneDir + "scene.json", text);
    std::string path = kSceneDir + "scene.json";
    return loader.parseJsonFile(&path[0]);
  }
  AvatarCostume costume;
  CSceneLoaderJson loader;
};

}  // namespace

// Eleven top-level entries covering billboard, sprite, cel, actor, avatar piece and an unknown
// type. They exercise repeated IDs, an ID past the count, a negative ID and out-of-range numbers.
TEST_F(SceneJson, EveryKindWithItsIds) {
  const auto scene = Parse(R"([
    {"ElementType": 0, "ID": 0, "URL": "red.png", "Position": [1.5, 2.25, 3.0]},
    {"ElementType": 0, "ID": 0, "URL": "other.png", "Position": [9.0, 9.0]},
    {"ElementType": 0, "ID": 3, "URL": "red.png"},
    {"ElementType": 0, "ID": -1, "URL": "red.png", "Position": [10, 20], "Color": [255, 128, 0, 300]},
    {"ElementType": 1, "ID": 0, "Children": [{"ElementType": 0, "ID": 0}, {"ElementType": 0, "ID": 1},
                                             {"ElementType": 9, "ID": 0}]},
    {"ElementType": 2, "ID": 0, "Duration": 70000,
     "Operations": [{"Opcode": 5, "Oparg": ["x"]}, {"Opcode": 1, "Oparg": 3}, {"Opcode": 9}]},
    {"ElementType": 3, "ID": 0, "Animation": [{"ID": 1, "Label": "idle", "Duration": 100,
                                                "Children": [{"ElementType": 0, "ID": 0}]}]},
    {"ElementType": 3, "ID": 0, "Position": [20.0, 0.0]},
    {"ElementType": 5, "ID": 0, "Component": "arm", "Variation": "left"},
    {"ElementType": 7, "ID": 0},
    {"ElementType": 1, "ID": 1, "Children": [{"ElementType": 3, "ID": 0}]}
  ])");
  ASSERT_EQ(11u, scene.size());
  auto first = dynamic_pointer_cast<CBillboard>(scene[0]);
  ASSERT_TRUE(first);
  // Positions are 16.16 fixed point: 1.5 * 65536 = 98304, 2.25 * 65536 = 147456 and 3.0 * 65536 =
  // 196608.
  EXPECT_EQ(98304, first->getX().raw());
  EXPECT_EQ(147456, first->getY().raw());
  EXPECT_EQ(196608, first->getZ().raw());
  EXPECT_EQ(scene[0], scene[1]);  // the repeat reads nothing more
  // Still 1.5 rather than 9.0: the second record with ID 0 returned the first object and its
  // Position was ignored.
  EXPECT_EQ(1.5, first->getX().toReal());
  // After ID 0 the next expected ID is 1, so ID 3 is logged but still makes a new object, which
  // raises the expected count to 2 for the following record.
  EXPECT_EQ(1, texturetest::Logged("CSceneLoaderJson::parseBillboard ID number is wrong, got 3, expected 1\n"));
  // A negative ID makes a new object, like one above the count.
  EXPECT_EQ(1, texturetest::Logged("CSceneLoaderJson::parseBillboard ID number is wrong, got -1, expected 2\n"));
  auto negative = dynamic_pointer_cast<CBillboard>(scene[3]);
  ASSERT_TRUE(negative);
  // ID 3 and ID -1 each made their own object, so neither shares with the other.
  EXPECT_NE(scene[2], scene[3]);
  EXPECT_EQ(10.0, negative->getX().toReal());
  EXPECT_EQ(20.0, negative->getY().toReal());
  // Integer positions are reported as not doubles, yet their values are still taken, as the X and
  // Y checks above show.
  EXPECT_TRUE(
      texturetest::Asserted("CSceneLoaderJson::parseGraphicElementPortion position 2 first item not a double 1"));
  EXPECT_TRUE(
      texturetest::Asserted("CSceneLoaderJson::parseGraphicElementPortion position 2 second item not a double 1"));
  // The colour's alpha of 300 keeps only its low 8 bits: 300 - 256 = 44.
  EXPECT_EQ(44, negative->getColor().a);
  EXPECT_EQ(128, negative->getColor().g);

  auto sprite = dynamic_pointer_cast<CSprite>(scene[4]);
  ASSERT_TRUE(sprite);
  // One RGBA texture at depths 3 and 0: two chunks (the unknown child is skipped).
  ASSERT_EQ(2u, sprite->getChunks().size());
  // The first chunk holds one textured quad's four vertices.
  EXPECT_EQ(4u, sprite->getChunks()[0]->mVertices.size());

  auto cel = dynamic_pointer_cast<CSpriteCel>(scene[5]);
  ASSERT_TRUE(cel);
  // Duration is kept in 16 bits: 70000 - 65536 = 4464.
  EXPECT_EQ(4464, cel->duration);
  CSpriteCel::iterator b, e;
  cel->getEnterOpcodeIterators(b, e);
  // Opcode 5 with a string argument lands among the enter operations with argument 0, opcode 1
  // lands among the exit operations with its argument 3, and opcode 9 is dropped.
  ASSERT_EQ(1, e - b);
  EXPECT_EQ(5, b->opcode);
  EXPECT_EQ(0, b->argument);
  cel->getExitOpcodeIterators(b, e);
  ASSERT_EQ(1, e - b);
  EXPECT_EQ(1, b->opcode);
  EXPECT_EQ(3, b->argument);

  // Top-level actors are instances; inside a sprite the actor itself is used.
  auto actor = dynamic_pointer_cast<CActor2D>(scene[6]);
  // The second top-level record with actor ID 0 is a new instance, positioned at 20, that shares
  // its draw chunks with the first.
  auto copy = dynamic_pointer_cast<CActor2D>(scene[7]);
  ASSERT_TRUE(actor && copy);
  EXPECT_NE(actor, copy);
  EXPECT_EQ(actor->getChunks()[0], copy->getChunks()[0]);
  EXPECT_EQ(20.0, copy->getX().toReal());
  EXPECT_EQ(0.0, actor->getX().toReal());
  // Both top-level actor instances are recorded by the loader.
  EXPECT_EQ(2u, loader.mSceneActors.size());
  // The actor placed inside the sprite at index 10 is logged as embedded, and that happens once.
  EXPECT_EQ(1, texturetest::Logged("CSceneLoaderJson::parseJsonValue embedded Actor"));
  auto holder = dynamic_pointer_cast<CSprite>(scene[10]);
  ASSERT_TRUE(holder);
  EXPECT_EQ(1u, holder->getChunks().size());

  // ElementType 5 resolves "arm"/"left" through the fixture's costume into a single chunk.
  auto piece = dynamic_pointer_cast<Avatar2DPiece>(scene[8]);
  ASSERT_TRUE(piece);
  EXPECT_EQ(1u, piece->getChunks().size());
  // An unknown ElementType 7 keeps its slot in the result as a null pointer, so indices still
  // match the file.
  EXPECT_FALSE(scene[9]);
}

// Each malformed element is wrapped alone in an array and loaded by a new loader. Then the report
// it must raise is checked among the captured asserts.
TEST_F(SceneJson, ReportStrings) {
  const struct {
    const char* element;
    const char* report;
  } cases[] = {
      {R"(5)", "CSceneLoaderJson::parseJsonValue value is not an object"},
      {R"({"ID": 0, "URL": "red.png"})", "CSceneLoaderJson::parseJsonValue value does not have a ElementType"},
      {R"({"ElementType": "0", "ID": 0})", "CSceneLoaderJson::parseJsonValue value ElementType is not an int"},
      {R"({"ElementType": 0, "URL": "red.png"})", "CSceneLoaderJson::parseBillboard no ID number"},
      {R"({"ElementType": 0, "ID": 1.0, "URL": "red.png"})", "CSceneLoaderJson::parseBillboard ID is not an integer"},
      {R"({"ElementType": 0, "ID": 0})", "CSceneLoaderJson::parseBillboard no URL"},
      {R"({"ElementType": 0, "ID": 0, "URL": 3})", "CSceneLoaderJson::parseBillboard URL is not a string"},
      {R"({"ElementType": 1})", "CSceneLoaderJson::parseSprite no ID number"},
      {R"({"ElementType": 1, "ID": 0, "Children": 4})",
       "CSceneLoaderJson::parseSpritePortion Children is not an array"},
      {R"({"ElementType": 2, "ID": 0})", "CSceneLoaderJson::parseSpriteCel no member Duration"},
      {R"({"ElementType": 2, "ID": 0, "Duration": -4})",
       "CSceneLoaderJson::parseSpriteCel Duration is not an unsigned int"},
      {R"({"ElementType": 2, "ID": 0, "Duration": 1, "Operations": [{"Oparg": 1}]})",
       "CSceneLoaderJson::parseSpriteCel Operation 0 no member Opcode"},
      {R"({"ElementType": 2, "ID": 0, "Duration": 1, "Operations": [{"Opcode": 1}, {"Opcode": "1"}]})",
       "CSceneLoaderJson::parseSpriteCel Operation 1 Opcode is not an int"},
      {R"({"ElementType": 2, "ID": 0, "Duration": 1, "Operations": [{"Opcode": 1, "Oparg": "a"}]})",
       "CSceneLoaderJson::parseSpriteCel Operation 0 Oparg is not an int"},
      {R"({"ElementType": 2, "ID": 0, "Duration": 1, "Operations": [{"Opcode": 5, "Oparg": [1]}]})",
       "CSceneLoaderJson::parseSpriteCel Operation 0, Play Audio Oparg First element not a String"},
      {R"({"ElementType": 2, "ID": 0, "Duration": 1, "Operations": [{"Opcode": 5, "Oparg": ["a", 2]}]})",
       "CSceneLoaderJson::parseSpriteCel Operation 0, Play Audio Oparg Second element not a String"},
      {R"({"ElementType": 2, "ID": 0, "Duration": 1, "Operations": [{"Opcode": 5, "Oparg": []}]})",
       "CSceneLoaderJson::parseSpriteCel Operation 0, Play Audio Oparg Array is not size 1 or 2"},
      {R"({"ElementType": 2, "ID": 0, "Duration": 1, "Operations": [{"Opcode": 5, "Oparg": "a"}]})",
       "CSceneLoaderJson::parseSpriteCel Operation 0, Play Audio Oparg is not an Int or an Array"},
      {R"({"ElementType": 3, "ID": 0})", "CSceneLoaderJson::parseActor2D no member Animation"},
      {R"({"ElementType": 3, "ID": 0, "Animation": {}})", "CSceneLoaderJson::parseActor2D Animation is not array"},
      {R"({"ElementType": 3, "ID": 0, "Animation": [{"ID": 0, "Duration": 1, "Label": 2}]})",
       "CSceneLoaderJson::parseActor2D SpriteCel 0 Label is not a string"},
      {R"({"ElementType": 4, "ID": 0, "Variation": "left"})", "CSceneLoaderJson::parseAvatarPiece no Component."},
      {R"({"ElementType": 4, "ID": 0, "Component": "arm"})", "CSceneLoaderJson::parseAvatarPiece no Variation."},
      {R"({"ElementType": 1, "ID": 0, "Position": 1.0})",
       "CSceneLoaderJson::parseGraphicElementPortion Position is not Array"},
      {R"({"ElementType": 1, "ID": 0, "Position": [1.0]})",
       "CSceneLoaderJson::parseGraphicElementPortion invalid number of elements for position"},
      {R"({"ElementType": 1, "ID": 0, "Position": [1.0, 2.0, 3]})",
       "CSceneLoaderJson::parseGraphicElementPortion position 3 third item not a double"},
      {R"({"ElementType": 1, "ID": 0, "Rotation": 1})",
       "CSceneLoaderJson::parseGraphicElementPortion Rotation not a double"},
      {R"({"ElementType": 1, "ID": 0, "Scale": [1.0]})",
       "CSceneLoaderJson::parseGraphicElementPortion Scale is not 2 double"},
      {R"({"ElementType": 1, "ID": 0, "Scale": [1.0, 1]})",
       "CSceneLoaderJson::parseGraphicElementPortion Scale second item not a double"},
      {R"({"ElementType": 1, "ID": 0, "Reg": 1.0})",
       "CSceneLoaderJson::parseGraphicElementPortion reg_point is not Array"},
      {R"({"ElementType": 1, "ID": 0, "Reg": [1, 1.0]})",
       "CSceneLoaderJson::parseGraphicElementPortion reg_point first element not double"},
      {R"({"ElementType": 1, "ID": 0, "Color": [1, 2, 3]})",
       "CSceneLoaderJson::parseGraphicElementPortion color does not have 4 elements"},
      {R"({"ElementType": 1, "ID": 0, "Color": [1, 2, 3, 4.0]})",
       "CSceneLoaderJson::parseGraphicElementPortion color forth element is not int"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.element);
    // Clearing captured asserts first means each check sees only this case's reports.
    Plovix::Tessel::Host::ClearCapturedAsserts();
    // A new loader per case starts ID counting at 0 again, so no case depends on objects left by
    // an earlier one.
    CSceneLoaderJson fresh;
    fresh.setCostume(&costume);
    pxtest::WriteFile(kSceneDir + "one.json", std::string("[") + c.element + "]");
    std::string path = kSceneDir + "one.json";
    fresh.parseJsonFile(&path[0]);
    EXPECT_TRUE(texturetest::Asserted(c.report));
  }
  // A file that was never written yields an empty scene and the outermost-container report.
  Plovix::Tessel::Host::ClearCapturedAsserts();
  std::string path = kSceneDir + "missing.json";
  EXPECT_TRUE(loader.parseJsonFile(&path[0]).empty());
  EXPECT_TRUE(texturetest::Asserted("CSceneLoaderJson::parseJsonValue outermost container is not an array"));
}
