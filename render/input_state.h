// The input tables behind the render services' queries: keys by virtual-key
// code, press counts, the typed-character ring, mouse buttons and pointer,
// the close request and the Alt+F4 chord. Filled from the platform's events
// on every query.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/platform.h"

namespace wf {

struct InputState {
    uint8_t keyDown[256] = {};
    int keyHits[256] = {};
    uint16_t typed[256] = {};  // ring of typed characters
    int typedHead = 0, typedCount = 0;
    uint8_t mouseDown[4] = {};
    int mouseHits[4] = {};
    float pointerX = 0, pointerY = 0;
    int closeRequests = 0;
    int altF4Hits = 0;  // times F4 and an Alt key came to be down together
    int onePumpDepth = 0;  // open OnePumpScopes: queries read without pumping
    std::vector<plat::Event> pending;  // reused, so polling allocates nothing
};

extern InputState g_input;
void ApplyEvent(const plat::Event& event);
void ResetInput();

}  // namespace wf
