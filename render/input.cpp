// Keyboard, mouse, joystick and clock queries of the render services. Every
// query first pumps the platform so a waiting loop always sees fresh input.
#include <algorithm>
#include <utility>

#include "render/input_state.h"
#include "render/keys.h"
#include "render/services.h"

namespace wf {

InputState g_input;

void ResetInput() {
    std::vector<plat::Event> keep;
    keep.swap(g_input.pending);
    g_input = InputState{};
    g_input.pending.swap(keep);
    g_input.pending.clear();
}

namespace {

bool AltDown(const InputState& in) { return in.keyDown[VK_LALT] || in.keyDown[VK_RALT]; }

// The chord is judged as the keys arrive, not when a frame looks: a tap of F4
// with Alt held, or of Alt with F4 held, is over long before the next frame.
// Either order completes it, as both keys held together always did; a second
// Alt joining a chord already made does not make it again.
void CountAltF4(InputState& in, int key) {
    if (key == VK_F4 && AltDown(in)) ++in.altF4Hits;
    if ((key == VK_LALT || key == VK_RALT) && in.keyDown[VK_F4] && !AltDown(in)) ++in.altF4Hits;
}

}  // namespace

void ApplyEvent(const plat::Event& e) {
    InputState& in = g_input;
    switch (e.type) {
    case plat::EventType::KeyDown:
        if (e.code > 0 && e.code < 256) {
            // Auto-repeat arrives as further downs while held; only a fresh
            // press counts.
            if (!in.keyDown[e.code]) {
                ++in.keyHits[e.code];
                CountAltF4(in, e.code);
            }
            in.keyDown[e.code] = 1;
        }
        break;
    case plat::EventType::KeyUp:
        if (e.code > 0 && e.code < 256) in.keyDown[e.code] = 0;
        break;
    case plat::EventType::Text:
        if (in.typedCount < 256) {  // a full ring drops the newest character
            in.typed[(in.typedHead + in.typedCount) & 255] = e.ch;
            ++in.typedCount;
        }
        break;
    case plat::EventType::MouseMove:
        in.pointerX = e.x;
        in.pointerY = e.y;
        break;
    case plat::EventType::MouseDown:
        if (e.code >= 1 && e.code <= 3) {
            if (!in.mouseDown[e.code]) ++in.mouseHits[e.code];
            in.mouseDown[e.code] = 1;
        }
        break;
    case plat::EventType::MouseUp:
        if (e.code >= 1 && e.code <= 3) in.mouseDown[e.code] = 0;
        break;
    case plat::EventType::Close:
        ++in.closeRequests;
        break;
    }
}

void PumpInput() {
    if (g_input.onePumpDepth > 0) return;
    g_input.pending.clear();
    plat::PollEvents(g_input.pending);
    for (const plat::Event& e : g_input.pending) ApplyEvent(e);
}

OnePumpScope::OnePumpScope() {
    PumpInput();
    ++g_input.onePumpDepth;
}

OnePumpScope::~OnePumpScope() {
    if (g_input.onePumpDepth > 0) --g_input.onePumpDepth;
}

static bool ValidKey(int key) { return key > 0 && key < 256; }
static bool ValidButton(int b) { return b >= 1 && b <= 3; }

int KeyPresses(int key) {
    PumpInput();
    if (!ValidKey(key)) return 0;
    int n = g_input.keyHits[key];
    g_input.keyHits[key] = 0;
    return n;
}

int AltF4Presses() {
    PumpInput();
    int n = g_input.altF4Hits;
    g_input.altF4Hits = 0;
    return n;
}

int KeyHeld(int key) {
    PumpInput();
    return ValidKey(key) ? g_input.keyDown[key] : 0;
}

int NextTypedChar() {
    PumpInput();
    if (g_input.typedCount == 0) return 0;
    int c = g_input.typed[g_input.typedHead];
    g_input.typedHead = (g_input.typedHead + 1) & 255;
    --g_input.typedCount;
    return c;
}

void ForgetTyped() {
    PumpInput();
    g_input.typedHead = g_input.typedCount = 0;
}

void ClearKeys() {
    PumpInput();
    std::fill(std::begin(g_input.keyDown), std::end(g_input.keyDown), 0);
    std::fill(std::begin(g_input.keyHits), std::end(g_input.keyHits), 0);
    g_input.altF4Hits = 0;
    g_input.typedHead = g_input.typedCount = 0;
}

int MouseClicks(int button) {
    PumpInput();
    if (!ValidButton(button)) return 0;
    int n = g_input.mouseHits[button];
    g_input.mouseHits[button] = 0;
    return n;
}

int MouseHeld(int button) {
    PumpInput();
    return ValidButton(button) ? g_input.mouseDown[button] : 0;
}

float PointerX() {
    PumpInput();
    return g_input.pointerX;
}

float PointerY() {
    PumpInput();
    return g_input.pointerY;
}

void MovePointer(float x, float y) {
    plat::WarpPointer(x, y);
    g_input.pointerX = x;
    g_input.pointerY = y;
}

int TakeAllPresses() {
    PumpInput();
    int n = 0;
    for (int& hits : g_input.keyHits) n += std::exchange(hits, 0);
    n += std::exchange(g_input.mouseHits[1], 0) + std::exchange(g_input.mouseHits[2], 0);
    return n;
}

int CloseRequested() {
    PumpInput();
    int n = g_input.closeRequests > 0 ? 1 : 0;
    g_input.closeRequests = 0;
    return n;
}

int JoystickCount() { return std::min(plat::JoystickCount(), 256); }
std::string JoystickName(int port) { return plat::JoystickName(port); }
uint32_t JoystickButtonMask(int port) { return plat::JoystickButtonMask(port); }
int JoystickButtonHeld(int button, int port) {
    PumpInput();
    return plat::JoystickButtonHeld(button, port) ? 1 : 0;
}
float JoystickAxis(int port, int axis) {
    PumpInput();
    return plat::JoystickAxis(port, axis);
}
float JoystickHat(int port) {
    PumpInput();
    return plat::JoystickHat(port);
}

uint32_t ClockMs() { return plat::ClockMs(); }
void SleepMs(int ms) { plat::SleepMs(ms); }

}  // namespace wf
