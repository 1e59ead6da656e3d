// The headless twin of the real back end: no window, a virtual clock that only
// moves when it is read, slept on or polled, and input replayed from a script.
// It lets a test run the whole program in a fraction of a second.
#include <algorithm>
#include <cstdio>
#include <sstream>

#include "platform/backends.h"
#include "platform/headless/mixer.h"
#include "platform/headless/script.h"

namespace wf::plat::headless {

namespace {

struct HeadlessState {
    uint64_t now = 0;        // virtual time since the start; scripts count from here
    uint32_t clockStart = 0; // what ClockMs reads at now = 0
    std::vector<ScriptEvent> events;
    size_t next = 0;
    uint64_t closeFrom = 0;
    bool windowOpen = false;
    int width = 0, height = 0;
    TextureId nextTexture = 1;
    std::vector<DisplayMode> modes;
    bool refuseWindows = false;
    uint64_t origin = 0;  // the clock's reading at start, for the local date
};

HeadlessState g;

std::vector<DisplayMode> DefaultModes() {
    std::vector<DisplayMode> modes;
    const int sizes[][2] = {{640, 480},  {800, 600},  {1024, 768},  {1280, 720}, {1280, 960},
                            {1366, 768}, {1600, 900}, {1680, 1050}, {1920, 1080}};
    for (auto& s : sizes) {
        modes.push_back({s[0], s[1], 32, 60});
        modes.push_back({s[0], s[1], 16, 60});
    }
    return modes;
}

}  // namespace

bool Start(const StartOptions& options, std::string& error) {
    g = HeadlessState{};
    g.modes = DefaultModes();
    g.refuseWindows = options.refuseWindows;
    g.clockStart = options.clockStartMs;
    std::string text = options.inputText;
    std::string why;
    if (!options.inputScript.empty() && !ReadFile(options.inputScript, text, kTextFileLimit, &why)) {
        error = "cannot read input script \"" + options.inputScript + "\": " + why;
        return false;
    }
    if (!ParseScript(text, g.events, error)) return false;
    uint64_t last = g.events.empty() ? 0 : g.events.back().ms;
    g.closeFrom = options.maxMs >= 0 ? uint64_t(options.maxMs) : last + 1000;
    g.origin = g.now;
    StartMix(options.mixAudioFile);
    return true;
}

void Stop() {
    if (Mixing()) {
        std::string why;
        if (!FinishMix(-1, &why)) std::fprintf(stderr, "the audio mix was not written: %s\n", why.c_str());
    }
    g = HeadlessState{};
}

std::vector<DisplayMode> DisplayModes() { return g.modes; }

bool OpenWindow(const std::string&, int width, int height, int, int) {
    if (g.refuseWindows || width <= 0 || height <= 0) {
        SetLastError("the window could not be created: " + std::to_string(width) + "x" + std::to_string(height) +
                     " refused");
        return false;
    }
    g.windowOpen = true;
    g.width = width;
    g.height = height;
    return true;
}

void CloseWindow() { g.windowOpen = false; }
bool WindowOpen() { return g.windowOpen; }
void SetWindowTitle(const std::string&) {}
void ShowSystemPointer(bool) {}
void SetLogicalSize(float, float) {}
TextureId CreateTexture(int, int, const uint32_t*, bool) { return g.nextTexture++; }
TextureId CreateCoverageTexture(int, int, const uint8_t*, bool) { return g.nextTexture++; }
void UpdateTexture(TextureId, int, int, int, int, const uint32_t*) {}
void DestroyTexture(TextureId) {}
void DrawQuads(const Vertex*, int, TextureId, int) {}
Vertex* QuadSpace(int&) { return nullptr; }
void DrawWrittenQuads(int, TextureId, int) {}
void Clear(int, int, int) {}
void Present(bool) {}

bool ReadPixels(int, int, int width, int height, uint32_t* rgba) {
    if (width <= 0 || height <= 0) return false;
    std::fill(rgba, rgba + size_t(width) * size_t(height), 0xff000000u);
    return true;
}

void CopyToTexture(TextureId, int, int, int, int) {}

uint64_t RepeatedFrames() { return 0; }

void WindowPixelSize(int& width, int& height) {
    width = g.width;
    height = g.height;
}

int PollEvents(std::vector<Event>& out) {
    ++g.now;
    int count = 0;
    while (g.next < g.events.size() && g.events[g.next].ms <= g.now) {
        const ScriptEvent& e = g.events[g.next++];
        if (e.terminate) {
            RequestTermination();
            continue;
        }
        out.push_back(e.event);
        ++count;
    }
    // Every run ends: past the last event the virtual user keeps asking to close.
    if (g.now >= g.closeFrom) {
        out.push_back(Event{EventType::Close});
        ++count;
    }
    return count;
}

void WarpPointer(float x, float y) {
    // A warp is seen by the program as a pointer move, as on the real back end.
    ScriptEvent e{g.now, Event{EventType::MouseMove, 0, x, y}};
    g.events.insert(g.events.begin() + long(g.next), e);
}

int JoystickCount() { return 0; }
std::string JoystickName(int) { return ""; }
uint32_t JoystickButtonMask(int) { return 0; }
bool JoystickButtonHeld(int, int) { return false; }
float JoystickAxis(int, int) { return 0.0f; }
float JoystickHat(int) { return 0.0f; }

uint32_t ClockMs() { return uint32_t(g.clockStart + g.now++); }
uint32_t PeekClockMs() { return uint32_t(g.clockStart + g.now); }

uint64_t ElapsedMs() { return g.now - g.origin; }

void SleepMs(int ms) {
    if (ms > 0) g.now += uint64_t(ms);
}

}  // namespace wf::plat::headless

namespace wf::plat {

// Declared for tests in platform/testing.h.
void SetHeadlessDisplayModes(const std::vector<DisplayMode>& modes) { headless::g.modes = modes; }

}  // namespace wf::plat
