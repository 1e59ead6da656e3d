// What the display's loaders decide from the display size, and the sounds
// they keep. Exposed so the choices can be checked without loading anything.
#pragma once

#include <string>

#include "platform/platform.h"

namespace wf {

struct FontFactors {
    float a, b;
};
FontFactors FontFactorsFor(int displayWidth);
std::string MainFaceFor(int displayWidth);
int ScaledFontSize(float size, float factor);

// The engine test measures frames per second through this when it is set
// (tests script a machine's speed); otherwise from the frames' own work
// time, without their wait for the due time.
extern int (*EngineTestFpsProbe)(int spriteCount);
extern int BestCount;

}  // namespace wf
