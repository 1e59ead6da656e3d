/*
 * Holds the settings table; SetDefaultSettings zeroes every slot, then sets width 800, height 600
 * and master, sound and music to 50.
 */
#include "core/settings.h"

#include <algorithm>
#include <iterator>

namespace wf {

int32_t Settings[SettingsSize];
std::vector<std::string> AudioDriverNames;

void SetDefaultSettings() {
    std::fill(std::begin(Settings), std::end(Settings), 0);
    Settings[SET_WIDTH] = 800;
    Settings[SET_HEIGHT] = 600;
    Settings[SET_MASTER] = 50;
    Settings[SET_SOUND] = 50;
    Settings[SET_MUSIC] = 50;
}

}  // namespace wf
