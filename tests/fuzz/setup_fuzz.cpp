// "Setup.ini" is edited by hand: any text must apply without leaving a
// volume, a size or a control negative (volumes above 100 are kept as read
// and capped where the gain is formed).
#include <cstdint>
#include <string>

#include "core/settings.h"
#include "app/setup.h"
#include "render/controls.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    wf::SetDefaultSettings();
    wf::SetDefaultControls();
    wf::ResetSetupState();
    wf::ApplySetupText(std::string(reinterpret_cast<const char*>(data), size));
    for (int volume : {wf::SET_MASTER, wf::SET_SOUND, wf::SET_MUSIC})
        FUZZ_CHECK(wf::Settings[volume] >= 0);
    FUZZ_CHECK(wf::Settings[wf::SET_WIDTH] >= 0 && wf::Settings[wf::SET_HEIGHT] >= 0);
    for (int slot = 0; slot < wf::ControlsSize; ++slot) FUZZ_CHECK(wf::Controls[slot] >= 0);
    return 0;
}
