// Parse and compact-write throughput of OZM::Reader / OZM::FastWriter beside RapidJSON and
// nlohmann::json, on the same texts: a set shaped like the device's files, and larger
// generated documents of a megabyte or more.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <random>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <string>
#include <vector>

#include "json_reader.h"
#include "json_value.h"
#include "json_writer.h"

namespace {

std::string Real(std::mt19937& random) {
  return std::to_string(random() % 2000) + "." + std::to_string(random() % 1000);
}

std::string Name(std::mt19937& random, const char* prefix) { return std::string(prefix) + std::to_string(random() % 100000); }

// Files like those on the device: milestones, progress, screen and animation descriptions,
// language lists. Compact text as the device writes it.
std::vector<std::string> DeviceFiles() {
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
std::string Scene() {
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
std::string Numbers() {
  std::mt19937 random(13);
  std::string text = "[";
  for (int i = 0; i < 60000; ++i) {
    if (i) text += ",";
    text += "[" + std::to_string(random() % 100000) + "," + Real(random) + "," + std::to_string(random()) + "]";
  }
  return text + "]";
}

// Text: one object with many members holding longer strings, some with escapes.
std::string Texts() {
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

const std::vector<std::string>& Corpus(int which) {
  static std::vector<std::vector<std::string>> corpora = {DeviceFiles(), {Scene()}, {Numbers()}, {Texts()}};
  return corpora[which];
}

size_t Bytes(const std::vector<std::string>& docs) {
  size_t total = 0;
  for (const auto& d : docs) total += d.size();
  return total;
}

void Label(benchmark::State& state, int which) {
  static const char* names[] = {"device files", "scene", "numbers", "texts"};
  state.SetLabel(names[which] + std::string(" ") + std::to_string(Bytes(Corpus(which)) / 1024) + " KiB");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Bytes(Corpus(which))));
}

void Parse_OZM(benchmark::State& state) {
  const auto& docs = Corpus(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    for (const auto& d : docs) {
      OZM::Reader reader;
      OZM::Value root;
      bool ok = reader.parse(d.data(), d.data() + d.size(), root);
      benchmark::DoNotOptimize(ok);
    }
  }
  Label(state, static_cast<int>(state.range(0)));
}

void Parse_RapidJSON(benchmark::State& state) {
  const auto& docs = Corpus(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    for (const auto& d : docs) {
      rapidjson::Document doc;
      doc.Parse(d.data(), d.size());
      benchmark::DoNotOptimize(doc.HasParseError());
    }
  }
  Label(state, static_cast<int>(state.range(0)));
}

void Parse_Nlohmann(benchmark::State& state) {
  const auto& docs = Corpus(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    for (const auto& d : docs) {
      nlohmann::json j = nlohmann::json::parse(d);
      benchmark::DoNotOptimize(j.size());
    }
  }
  Label(state, static_cast<int>(state.range(0)));
}

void Write_OZM(benchmark::State& state) {
  const auto& docs = Corpus(static_cast<int>(state.range(0)));
  std::vector<OZM::Value> roots(docs.size());
  for (size_t i = 0; i < docs.size(); ++i) OZM::Reader().parse(docs[i], roots[i]);
  for (auto _ : state) {
    for (const auto& root : roots) {
      OZM::FastWriter writer;
      Glib::ustring text = writer.write(root);
      benchmark::DoNotOptimize(text.bytes());
    }
  }
  Label(state, static_cast<int>(state.range(0)));
}

void Write_RapidJSON(benchmark::State& state) {
  const auto& docs = Corpus(static_cast<int>(state.range(0)));
  std::vector<rapidjson::Document> roots(docs.size());
  for (size_t i = 0; i < docs.size(); ++i) roots[i].Parse(docs[i].data(), docs[i].size());
  for (auto _ : state) {
    for (const auto& root : roots) {
      rapidjson::StringBuffer buffer;
      rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
      root.Accept(writer);
      std::string text(buffer.GetString(), buffer.GetSize());
      benchmark::DoNotOptimize(text.size());
    }
  }
  Label(state, static_cast<int>(state.range(0)));
}

void Write_Nlohmann(benchmark::State& state) {
  const auto& docs = Corpus(static_cast<int>(state.range(0)));
  std::vector<nlohmann::json> roots;
  for (const auto& d : docs) roots.push_back(nlohmann::json::parse(d));
  for (auto _ : state) {
    for (const auto& root : roots) {
      std::string text = root.dump();
      benchmark::DoNotOptimize(text.size());
    }
  }
  Label(state, static_cast<int>(state.range(0)));
}

}  // namespace

BENCHMARK(Parse_OZM)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK(Parse_RapidJSON)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK(Parse_Nlohmann)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK(Write_OZM)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK(Write_RapidJSON)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK(Write_Nlohmann)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
