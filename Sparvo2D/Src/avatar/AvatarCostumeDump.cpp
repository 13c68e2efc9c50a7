// dsetDump: a costume JSON document printed as the XML from which costume datasets are built.
#include <cstdio>

#include <Sparvo2D/AvatarCostume.h>
#include <SparvoJSON/JsonFile.h>

namespace {
// Whole pixels as the dataset stores them: 16.16 in 32 bits.
long Stored(const OZM::Value& v) { return static_cast<long>(tFixed::FromInt(v.asInt()).raw()); }
}  // namespace

// The XML goes to standard output between start and end marker lines naming the dataset. Levels
// come first, then audio, in the JSON document's order. Every number except the level size is
// written in the dataset's stored form.
void dsetDump(const Glib::ustring& name, OZM::CJSonFile& file) {
  const OZM::Value& root = file.mRoot;
  printf("----- Start dataset file \"%s\" here -----\n", name.c_str());
  puts("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
  puts("<!DOCTYPE CostumeData SYSTEM \"costume.dtd\">\n");
  puts("<CostumeData>");
  puts("\t<contentVersion>1.0</contentVersion>");
  puts("\t<CostumeLODList>");
  const OZM::Value& levels = root["LODList"];
  for (unsigned l = 0; l < levels.size(); ++l) {
    const OZM::Value& level = levels[l];
    puts("\t\t<LODValueData>");
    // The level size is written as a plain integer, not in the stored fixed form.
    printf("\t\t\t<LODValueSize> %d </LODValueSize>\n", level["Size"].asInt());
    puts("\t\t\t<LODValueComponentList>");
    const OZM::Value& components = level["ComponentList"];
    for (unsigned c = 0; c < components.size(); ++c) {
      const OZM::Value& component = components[c];
      puts("\t\t\t\t<ComponentData>");
      printf("\t\t\t\t\t<ComponentName> %s </ComponentName>\n", component["Name"].asString().c_str());
      puts("\t\t\t\t\t<ComponentVariations>");
      const OZM::Value& variations = component["Variation"];
      for (unsigned v = 0; v < variations.size(); ++v) {
        const OZM::Value& variation = variations[v];
        const OZM::Value& rect = variation["Rect"];
        const OZM::Value& reg = variation["RegPoint"];
        puts("\t\t\t\t\t\t<VariationData>");
        printf("\t\t\t\t\t\t\t<VariationName> %s </VariationName>\n", variation["Name"].asString().c_str());
        // For example, a left edge of 12 is written as 12 * 65536 = 786432.
        printf("\t\t\t\t\t\t\t<VariationRectLeft> %ld </VariationRectLeft>\n", Stored(rect[0]));
        printf("\t\t\t\t\t\t\t<VariationRectTop> %ld </VariationRectTop>\n", Stored(rect[1]));
        printf("\t\t\t\t\t\t\t<VariationRectRight> %ld </VariationRectRight>\n", Stored(rect[2]));
        printf("\t\t\t\t\t\t\t<VariationRectBottom> %ld </VariationRectBottom>\n", Stored(rect[3]));
        printf("\t\t\t\t\t\t\t<VariationRegPointX> %ld </VariationRegPointX>\n", Stored(reg[0]));
        printf("\t\t\t\t\t\t\t<VariationRegPointY> %ld </VariationRegPointY>\n", Stored(reg[1]));
        puts("\t\t\t\t\t\t</VariationData>");
      }
      puts("\t\t\t\t\t</ComponentVariations>");
      puts("\t\t\t\t</ComponentData>");
    }
    puts("\t\t\t</LODValueComponentList>");
    // Within a level, the texture URI follows the component list.
    printf("\t\t\t<LODValueTextureURI> %s </LODValueTextureURI>\n", level["TextureURI"].asString().c_str());
    puts("\t\t</LODValueData>");
  }
  puts("\t</CostumeLODList>");
  puts("\t<CostumeAudioList>");
  const OZM::Value& audio = root["AudioList"];
  for (unsigned i = 0; i < audio.size(); ++i) {
    puts("\t\t<AudioData>");
    printf("\t\t\t<AudioName> %s </AudioName>\n", audio[i]["Name"].asString().c_str());
    printf("\t\t\t<AudioURI> %s </AudioURI>\n", audio[i]["URI"].asString().c_str());
    puts("\t\t</AudioData>");
  }
  puts("\t</CostumeAudioList>");
  puts("</CostumeData>");
  printf("----- End dataset file \"%s\" here -----\n", name.c_str());
  // The buffer is flushed so the whole dump appears before any later output.
  fflush(stdout);
}
