#include "app/display_mode.h"

#include <algorithm>
#include <string>

#include "app/state.h"
#include "audio/music.h"
#include "core/log.h"
#include "app/paths.h"
#include "render/services.h"

namespace wf {

int ResolutionWidths[ResolutionCapacity];
int ResolutionHeights[ResolutionCapacity];
int ResolutionCount = 0;

void ResetDisplayModeState() {
    std::fill(std::begin(ResolutionWidths), std::end(ResolutionWidths), 0);
    std::fill(std::begin(ResolutionHeights), std::end(ResolutionHeights), 0);
    ResolutionCount = 0;
}

namespace {

const char* const kRule = "-=-=-=-=-=-=-=-=-=-=-=-=-=-";
// In the player's game folder, by absolute path: the working directory says
// nothing about where the last start left it. Empty while there is no place
// to write.
std::string CrashMarkerPath() { return SaveGamePath().empty() ? std::string() : SaveGamePath() + "crash.dat"; }

bool SupportedAspect(int w, int h) {
    return h == w * 10 / 16 || h == w * 9 / 16 || h == w * 3 / 4;
}

int FullscreenDepth(int w, int h) {
    for (int depth : {32, 24, 16})
        if (DisplayModeExists(w, h, depth, 0)) return depth;
    return 0;
}

}  // namespace

void BuildResolutionList() {
    ResolutionCount = 0;
    int count = CountDisplayModes();
    for (int i = 0; i < count; ++i) {
        plat::DisplayMode m = GetDisplayMode(i);
        int w = m.width, h = m.height;
        if (w <= 0 || h <= 0 || !SupportedAspect(w, h)) continue;
        bool listed = false;
        for (int k = 1; k <= ResolutionCount && !listed; ++k)
            listed = ResolutionWidths[k] == w && ResolutionHeights[k] == h;
        if (listed || ResolutionCount + 1 >= ResolutionCapacity) continue;
        ++ResolutionCount;
        ResolutionWidths[ResolutionCount] = w;
        ResolutionHeights[ResolutionCount] = h;
        if (w == Settings[SET_WIDTH] && h == Settings[SET_HEIGHT]) {
            Settings[SET_RES_INDEX] = ResolutionCount;
            DisplayWidth = w;
            DisplayHeight = h;
        }
    }
    // An unlisted request (or 0x0, or a negative size) keeps the size in use.
    Settings[SET_WIDTH] = DisplayWidth;
    Settings[SET_HEIGHT] = DisplayHeight;
}

const char* ChooseVirtualResolution(int w, int h) {
    Settings[SET_WIDESCREEN] = 0;
    VirtualWidth = 1280;
    VirtualHeight = 960;
    if (h == w * 9 / 16) {
        Settings[SET_WIDESCREEN] = 1;
        VirtualWidth = 1600;
        VirtualHeight = 900;
        return "\tWidescreen mode!";
    }
    if (h == w * 10 / 16) {
        Settings[SET_WIDESCREEN] = 1;
        VirtualWidth = 1440;
        VirtualHeight = 900;
        return "\tWidescreen mode B (10:16)!";
    }
    return "";
}

void ForgetCrashMarker() {
    const std::string marker = CrashMarkerPath();
    if (DisplayIsOpen() && !marker.empty()) plat::DeleteFile(marker);
}

bool ApplyDisplayMode() {
    BuildResolutionList();

    WriteLog("");
    WriteLog(kRule);
    WriteLog("Applying Graphical Settings");
    if (GraphicsOpen == 1) {
        CloseDisplay();
        WriteLog("\tChanged Graphics Mode ingame.");
    }

    // The marker only survives a start that died while opening the display;
    // OpenGL is then given up for the next back end.
    const std::string marker = CrashMarkerPath();
    if (!marker.empty() && plat::Exists(marker) && Settings[SET_GFX_ENGINE] == 0) Settings[SET_GFX_ENGINE] = 1;
    SelectBackEnd(Settings[SET_GFX_ENGINE]);
    switch (Settings[SET_GFX_ENGINE]) {
    case 0: WriteLog("\tUsing OpenGL Driver"); break;
    case 1: WriteLog("\tUsing DirectX 9 Driver"); break;
    case 2: WriteLog("\tUsing DirectX 7 Driver"); break;
    default: break;
    }

    int depth = 0;
    if (Settings[SET_FULLSCREEN] == 1) {
        depth = FullscreenDepth(DisplayWidth, DisplayHeight);
        if (depth == 0) ShowNotice("Can't set to fullscreen in this resolution.", 1);
    }
    WriteLog("\tResolution : " + std::to_string(DisplayWidth) + "x" + std::to_string(DisplayHeight) + "," +
             std::to_string(depth));

    if (!marker.empty()) plat::CreateEmptyFile(marker);
    if (!OpenDisplay(DisplayWidth, DisplayHeight, depth, 60, 0)) {
        WriteLog("\tCould not open the display: " + plat::LastError());
        return false;
    }

    const char* line = ChooseVirtualResolution(DisplayWidth, DisplayHeight);
    if (*line) WriteLog(line);
    SetLogicalSize(float(VirtualWidth), float(VirtualHeight));

    LoadCommonObjects();
    // The game's media loader measures the machine first (it names the
    // target rate and sprite scale) and loads the music; a framework run
    // without a game still measures and loads.
    if (Game().loadImages) {
        Game().loadImages();
    } else {
        RunEngineTest(60, 2);
        LoadMusicSamples();
    }

    WriteLog(kRule);
    if (!marker.empty()) plat::DeleteFile(marker);
    return true;
}

}  // namespace wf
