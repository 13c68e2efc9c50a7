// The JSON benchmark's documents, made alike wherever they are wanted (the benchmark, and the
// tests that load them as the device's largest real content): files like the device's, a
// scene, a table of numbers, texts, scene-like records of a given size and single objects of
// many members. Compact text, as the device writes it.
#pragma once
#include <random>
#include <string>
#include <vector>

#include <SparvoJSON/JsonValue.h>
#include <SparvoJSON/JsonWriter.h>

namespace jsondocs {

inline std::string Real(std::mt19937& random) {
  return std::to_string(random() % 2000) + "." + std::to_string(random() % 1000);
}

inline std::string Name(std::mt19937& random, const char* prefix) {
  return std::string(prefix) + std::to_string(random() % 100000);
}

// Files like those on the device: milestones, progress, screen and animation descriptions,
// language lists. Compact text as the device writes it.
inline std::vector<std::string> DeviceFiles() {
  std::mt19937 random(7);
  std::vector<std::string> files;
  for (int f = 0; f < 40; ++f) {
    OZM::Value doc;
    switch (f % 4) {
      case 0:  // milestones
        for (int i = 0; i < 30; ++i) doc[Name(random, "Milestone_")] = OZM::Value(true);
        break;
      case 1:  // create-your-own progress
        for (int i = 0; i < 60; ++i) {
          if (random() % 3) doc["ItemList"][i]["Status"] = OZM::Value(static_cast<int>(random() % 3));
        }
        break;
      case 2: {  // a screen with widgets
        doc["Name"] = OZM::Value("PauseScreen");
        doc["Background"] = OZM::Value("Art/pause_bg.png");
        for (int i = 0; i < 25; ++i) {
          OZM::Value& w = doc["Widgets"][i];
          w["Type"] = OZM::Value(i % 2 ? "Button" : "Label");
          w["Name"] = OZM::Value(Name(random, "widget_").c_str());
          w["X"] = OZM::Value(static_cast<int>(random() % 320));
          w["Y"] = OZM::Value(static_cast<int>(random() % 240));
          w["Scale"] = OZM::Value(1.25);
          w["Art"] = OZM::Value("Art/Buttons/button_up.png");
          w["Text"] = OZM::Value("Continue playing \"now\"");
          w["Visible"] = OZM::Value(true);
        }
        break;
      }
      default:  // sprite animation
        doc["Sheet"] = OZM::Value("Anim/sprite.png");
        for (int i = 0; i < 40; ++i) {
          OZM::Value& frame = doc["Frames"][i];
          for (int k = 0; k < 4; ++k) frame["Rect"][k] = OZM::Value(static_cast<int>(random() % 512));
          frame["Duration"] = OZM::Value(0.033);
        }
        break;
    }
    files.push_back(OZM::FastWriter().write(doc).raw());
  }
  return files;
}

// A scene-like document: nested objects with names, numbers and child lists.
inline std::string Scene() {
  std::mt19937 random(11);
  std::string text = "{\"Scene\": {\"Name\": \"Forest\",\"Nodes\": [";
  for (int i = 0; i < 9000; ++i) {
    if (i) text += ",";
    text += "{\"Name\": \"" + Name(random, "node_") + "\",\"Image\": \"Art/Scenes/Forest/" + Name(random, "tree") +
            ".png\",\"X\": " + std::to_string(random() % 1000) + ",\"Y\": " + std::to_string(random() % 1000) +
            ",\"Alpha\": " + Real(random) + ",\"Visible\": true,\"Tags\": [\"a\",\"b\"],\"Children\": [" +
            std::to_string(random() % 50) + "," + std::to_string(random() % 50) + "]}";
  }
  return text + "]}}";
}

// Numbers: a table of integer and real rows.
inline std::string Numbers() {
  std::mt19937 random(13);
  std::string text = "[";
  for (int i = 0; i < 60000; ++i) {
    if (i) text += ",";
    text += "[" + std::to_string(random() % 100000) + "," + Real(random) + "," + std::to_string(random()) + "]";
  }
  return text + "]";
}

// Text: one object with many members holding longer strings, some with escapes.
inline std::string Texts() {
  std::mt19937 random(17);
  std::string text = "{";
  for (int i = 0; i < 15000; ++i) {
    if (i) text += ",";
    text += "\"" + Name(random, "key_") + "_" + std::to_string(i) +
            "\": \"Some localised text for a title's screen, line " + std::to_string(i) +
            (i % 5 == 0 ? " with a \\\"quote\\\" and a\\nbreak" : "") + "\"";
  }
  return text + "}";
}

// Scene-like records until the text reaches `bytes`.
inline std::string SceneOf(size_t bytes) {
  std::mt19937 random(19);
  std::string text = "[";
  while (text.size() < bytes) {
    if (text.size() > 1) text += ",";
    text += "{\"Name\": \"" + Name(random, "node_") + "\",\"X\": " + std::to_string(random() % 1000) +
            ",\"Alpha\": " + Real(random) + ",\"Visible\": false,\"Tags\": [\"a\",null]}";
  }
  return text + "]";
}

// One object of `count` members, in no particular name order.
inline std::string ObjectOf(int count) {
  std::mt19937 random(23);
  std::string text = "{";
  for (int i = 0; i < count; ++i) {
    if (i) text += ",";
    text += "\"" + Name(random, "m") + "_" + std::to_string(i) + "\": " + std::to_string(random() % 1000);
  }
  return text + "}";
}

}  // namespace jsondocs
