// The transform keys of JSON scene elements, and sprites' children. Every report leaves the
// key applied with what its items convert to.
#include <Sparvo2D/CSceneLoaderJson.h>
#include "scene/SceneJson.h"
#include "scene/SceneJsonRefusal.h"

using scenejson::Fixed;
using scenejson::Int;
using scenejson::IsInteger;
using scenejson::Member;

// Each key is optional and applied on its own, in the order Position, Rotation, Scale, Reg, Color.
// An absent key leaves the element's value as it was, and a null element gets nothing.
void CSceneLoaderJson::parseGraphicElementPortion(const OZM::Value& value, CGraphicElement* element) {
  refusingNoMemory<bool>("CSceneLoaderJson::parseGraphicElementPortion", [&]() -> bool {
    if (!element) return true;
    const OZM::Value& position = Member(value, "Position");
    if (position.type() != OZM::nullValue) {
      SCENE_JSON_ASSERT(position.isArray(), "CSceneLoaderJson::parseGraphicElementPortion Position is not Array");
      // A non-array Position counts as zero items, so after its report nothing is moved.
      const unsigned n = position.isArray() ? position.size() : 0;
      // Two items move the element in the plane, and three also set its depth. Any other count is
      // reported and leaves the position as it was.
      if (n == 2) {
        SCENE_JSON_ASSERT(position[0u].isDouble(),
                          "CSceneLoaderJson::parseGraphicElementPortion position 2 first item not a double %d",
                          static_cast<int>(position[0u].type()));
        SCENE_JSON_ASSERT(position[1u].isDouble(),
                          "CSceneLoaderJson::parseGraphicElementPortion position 2 second item not a double %d",
                          static_cast<int>(position[1u].type()));
        element->moveTo(tVect2{Fixed(position[0u]), Fixed(position[1u])});
      } else if (n == 3) {
        SCENE_JSON_ASSERT(position[0u].isDouble(),
                          "CSceneLoaderJson::parseGraphicElementPortion position 3 first item not a double");
        SCENE_JSON_ASSERT(position[1u].isDouble(),
                          "CSceneLoaderJson::parseGraphicElementPortion position 3 second item not a double");
        SCENE_JSON_ASSERT(position[2u].isDouble(),
                          "CSceneLoaderJson::parseGraphicElementPortion position 3 third item not a double");
        element->moveTo(tVect3{Fixed(position[0u]), Fixed(position[1u]), Fixed(position[2u])});
      } else if (position.isArray()) {
        SCENE_JSON_ASSERT(false,
                          "CSceneLoaderJson::parseGraphicElementPortion invalid number of elements for position");
      }
    }
    const OZM::Value& rotation = Member(value, "Rotation");
    if (rotation.type() != OZM::nullValue) {
      SCENE_JSON_ASSERT(rotation.isDouble(), "CSceneLoaderJson::parseGraphicElementPortion Rotation not a double");
      // Applied even when the value is not a double, with whatever Fixed makes of it.
      element->rotateTo(Fixed(rotation));
    }
    const OZM::Value& scale = Member(value, "Scale");
    if (scale.type() != OZM::nullValue) {
      SCENE_JSON_ASSERT(scale.isArray(), "CSceneLoaderJson::parseGraphicElementPortion Scale is not Array");
      SCENE_JSON_ASSERT(!scale.isArray() || scale.size() == 2,
                        "CSceneLoaderJson::parseGraphicElementPortion Scale is not 2 double");
      // A bare number outside an array is used for both axes, so Scale 2.0 scales x and y by 2
      // after the report.
      const OZM::Value& x = scale.isArray() ? scale[0u] : scale;
      const OZM::Value& y = scale.isArray() ? scale[1u] : scale;
      SCENE_JSON_ASSERT(x.isDouble(), "CSceneLoaderJson::parseGraphicElementPortion Scale first item not a double");
      SCENE_JSON_ASSERT(y.isDouble(), "CSceneLoaderJson::parseGraphicElementPortion Scale second item not a double");
      element->scaleTo(tVect2{Fixed(x), Fixed(y)});
    }
    const OZM::Value& reg = Member(value, "Reg");
    if (reg.type() != OZM::nullValue) {
      SCENE_JSON_ASSERT(reg.isArray(), "CSceneLoaderJson::parseGraphicElementPortion reg_point is not Array");
      SCENE_JSON_ASSERT(!reg.isArray() || reg.size() == 2,
                        "CSceneLoaderJson::parseGraphicElementPortion reg_point does not have 2 elements");
      // As with Scale, a bare number sets both coordinates of the registration point.
      const OZM::Value& x = reg.isArray() ? reg[0u] : reg;
      const OZM::Value& y = reg.isArray() ? reg[1u] : reg;
      SCENE_JSON_ASSERT(x.isDouble(),
                        "CSceneLoaderJson::parseGraphicElementPortion reg_point first element not double");
      SCENE_JSON_ASSERT(y.isDouble(),
                        "CSceneLoaderJson::parseGraphicElementPortion reg_point second element not double");
      element->moveRegTo(tVect2{Fixed(x), Fixed(y)});
    }
    const OZM::Value& color = Member(value, "Color");
    if (color.type() != OZM::nullValue) {
      SCENE_JSON_ASSERT(color.isArray(), "CSceneLoaderJson::parseGraphicElementPortion color is not Array");
      SCENE_JSON_ASSERT(!color.isArray() || color.size() == 4,
                        "CSceneLoaderJson::parseGraphicElementPortion color does not have 4 elements");
      static const char* const kMessages[4] = {
          "CSceneLoaderJson::parseGraphicElementPortion color first element is not int",
          "CSceneLoaderJson::parseGraphicElementPortion color second element is not int",
          "CSceneLoaderJson::parseGraphicElementPortion color third element is not int",
          "CSceneLoaderJson::parseGraphicElementPortion color forth element is not int"};
      uint8_t channel[4] = {0, 0, 0, 0};
      // Each channel takes the low eight bits of its integer: 300 gives 44 and -1 gives 255.
      for (unsigned i = 0; i < 4; ++i) {
        const OZM::Value& item = color.isArray() && i < color.size() ? color[i] : Member(color, "");
        SCENE_JSON_ASSERT(IsInteger(item), "%s", kMessages[i]);
        channel[i] = static_cast<uint8_t>(Int(item) & 0xFF);
      }
      // The channels go to tColor in array order.
      element->setColor(tColor{channel[0], channel[1], channel[2], channel[3]});
    }
    return true;
  });
}

void CSceneLoaderJson::parseSpritePortion(const OZM::Value& value, CSprite* sprite) {
  refusingNoMemory<bool>("CSceneLoaderJson::parseSpritePortion", [&]() -> bool {
    // The transform keys are applied first, then the children are attached in array order.
    if (!sprite) return true;
    parseGraphicElementPortion(value, sprite);
    const OZM::Value& children = Member(value, "Children");
    if (children.type() == OZM::nullValue) return true;
    // A Children value that is not an array is reported and attaches nothing, leaving only the
    // transform applied.
    SCENE_JSON_ASSERT(children.isArray(), "CSceneLoaderJson::parseSpritePortion Children is not an array");
    for (unsigned i = 0; children.isArray() && i < children.size(); ++i) {
      // A child of an unknown kind comes back empty and is skipped.
      const boost::shared_ptr<CGraphicElement> child = parseJsonValue(children[i]);
      if (child) sprite->attach(child);
    }
    return true;
  });
}
