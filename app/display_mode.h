// Turning the settings into an open display: the resolution list, the crash
// marker, the back end, windowed or full screen, the virtual resolution, and
// the reload of everything that lives on the display.
#pragma once

#include <vector>

namespace wf {

constexpr int ResolutionCapacity = 2500;  // entries 1..2499 are used
extern int ResolutionWidths[ResolutionCapacity];
extern int ResolutionHeights[ResolutionCapacity];
extern int ResolutionCount;

// Rebuilds the resolution list from the platform's modes and matches the
// requested size against it (steps of ApplyDisplayMode, exposed for tests).
void BuildResolutionList();
// Virtual size for a display size: sets VirtualWidth/Height and SET_WIDESCREEN
// and returns the log line ("" when none).
const char* ChooseVirtualResolution(int width, int height);

// Opens (or re-opens) the display and reloads its assets. Returns false when
// the display cannot be opened; the crash marker then stays behind.
bool ApplyDisplayMode();

// The loaders ApplyDisplayMode runs once the display is open.
void LoadCommonObjects();
void RunEngineTest(int targetFps, int spriteScale);

// Leaving during loading (a close request in the engine test) must not leave
// the marker behind when the display did open: the next start would give up
// OpenGL for nothing.
void ForgetCrashMarker();

void ResetDisplayModeState();

}  // namespace wf
