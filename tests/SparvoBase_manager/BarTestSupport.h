// Bar art and key sounds on the test device: two-colour art (full red, empty blue) whose
// split column shows on the overlay, and empty sound files at every key-sound path.
#pragma once
#include <string>

#include <SparvoJSON/BaseUtils.h>
#include <SparvoJSON/SystemData.h>
#include "DeviceRootEnvironment.h"
#include "Plovix/Tessel/Host/DisplayControl.h"

namespace mgrtest {

const uint32_t kFull = 0xFFFF0000u;   // red
const uint32_t kEmpty = 0xFF0000FFu;  // blue
const uint32_t kUnder = 0xFF00FF00u;  // green: the overlay before a bar

inline void WriteArt(const std::string& path, int width, int height, uint32_t colour) {
  Plovix::Tessel::Host::Image image;
  image.width = width;
  image.height = height;
  image.pixels.assign(static_cast<size_t>(width) * height, colour);
  pxtest::MakeDirs(path.substr(0, path.rfind('/')));
  Plovix::Tessel::Host::WritePng(image, pxtest::Host(path));
}

// Volume art 300x20; brightness art 160x40 on the handhelds.
inline void InstallBarArt() {
  const std::string base = CSystemData::Instance()->GetBasePath().raw();
  for (const char* folder : {"V7D/Art/", "TuvaAssets/Art/"}) {
    WriteArt(base + folder + "GP_volume_full.png", 300, 20, kFull);
    WriteArt(base + folder + "GP_volume_empty.png", 300, 20, kEmpty);
    WriteArt(base + folder + "GP_brightness_full.png", 160, 40, kFull);
    WriteArt(base + folder + "GP_brightness_empty.png", 160, 40, kEmpty);
  }
  WriteArt(base + "SlatAssets/Art/volume_8.png", 300, 20, kFull);
  WriteArt(base + "SlatAssets/Art/volume_0.png", 300, 20, kEmpty);
}

inline std::string BasePath() { return CSystemData::Instance()->GetBasePath().raw(); }
inline std::string PackPath() { return CSystemData::Instance()->GetLanguagePackPath(false).raw(); }

inline void InstallKeySounds() {
  for (const char* folder : {"V7D/Audio/", "TuvaAssets/Audio/", "SlatAssets/Audio/"}) {
    for (const char* name : {"h_QUIL_VolumeUpDownSfx_6.ogg", "h_QUIL_LimitSfx_6.ogg"}) {
      pxtest::WriteFile(BasePath() + folder + name, "");
    }
  }
  for (const char* name :
       {"h_SX_ArrowRtSfx_6.wav", "h_SX_ArrowLtSfx_6.wav", "h_SX_NotificationSfx_6.wav", "h_SX_HomeButtonSfx_6.wav"}) {
    pxtest::WriteFile(PackPath() + "Audio/" + name, "");
  }
}

}  // namespace mgrtest
