// The settings table: one slot per setting, read from "Setup.ini" by app/ and
// used by every layer. Process lifetime: filled with the defaults at start-up
// (SetDefaultSettings), then changed only by the settings reader and the
// display-mode choices.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace wf {

enum SettingSlot : int {
    SET_FULLSCREEN = 1,
    SET_WIDESCREEN = 2,
    SET_GFX_ENGINE = 3,
    SET_RES_INDEX = 4,
    SET_WIDTH = 5,
    SET_HEIGHT = 6,
    SET_SLOW_SYSTEM = 7,
    SET_MASTER = 11,
    SET_SOUND = 12,
    SET_MUSIC = 13,
    SET_AUDIO_DRIVER = 14,
};
constexpr int SettingsSize = 100;
extern int32_t Settings[SettingsSize];
void SetDefaultSettings();

// The audio drivers the platform offers, in the order SET_AUDIO_DRIVER counts
// them; listed once at start-up.
extern std::vector<std::string> AudioDriverNames;

}  // namespace wf
