// The real back end's window side over SDL2: start-up with a check that a
// display exists, the window and its OpenGL context, display modes, events
// turned into plat::Event, joysticks, the clock and sleeping. The GL drawing
// itself lives in real/gl.cpp.
#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/backends.h"
#include "platform/real/gl.h"

namespace wf::plat::real {

namespace {

// Removal events name a joystick by this instance id, not by the device index used to open it.
struct Joystick {
    SDL_Joystick* device = nullptr;
    SDL_JoystickID id = -1;
};

// Stop resets the whole of it at once.
struct RealState {
    bool started = false;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    // Kept so that reopening the window with an empty title reuses the last one.
    std::string title;
    int windowW = 0, windowH = 0;  // window coordinates, as mouse events use
    // Set through SetLogicalSize; mouse events and WarpPointer scale between this and
    // windowW/windowH.
    float logicalW = 0, logicalH = 0;
    // -1 means not yet set for this context, so Present's first call sets it whichever way vsync
    // points.
    int swapInterval = -1;
    // Order gives the port numbers; removing a joystick moves every later one down a port.
    std::vector<Joystick> joysticks;
};

RealState g;

// Window units are what mouse events use, and drawable pixels set the GL viewport; on high-DPI
// displays the two differ.
void UpdateWindowSize() {
    SDL_GetWindowSize(g.window, &g.windowW, &g.windowH);
    int pw = 0, ph = 0;
    SDL_GL_GetDrawableSize(g.window, &pw, &ph);
    gl::SetViewport(pw, ph);
}

// Window coordinates to logical ones: the logical area is stretched over the
// whole window.
float LogicalX(int x) { return g.windowW > 0 ? float(x) * g.logicalW / float(g.windowW) : float(x); }
// Window height 600 and logical height 480 map y 300 to 240; with no window size the value passes
// through unchanged.
float LogicalY(int y) { return g.windowH > 0 ? float(y) * g.logicalH / float(g.windowH) : float(y); }

void OpenJoystick(int deviceIndex) {
    SDL_Joystick* device = SDL_JoystickOpen(deviceIndex);
    // A device that fails to open is simply absent.
    if (!device) return;
    const SDL_JoystickID id = SDL_JoystickInstanceID(device);
    for (const Joystick& j : g.joysticks)
        if (j.id == id) {
            SDL_JoystickClose(device);  // already open: this only dropped the extra reference
            return;
        }
    g.joysticks.push_back(Joystick{device, id});
}

// An id that is not open is ignored.
void CloseJoystick(SDL_JoystickID id) {
    for (size_t i = 0; i < g.joysticks.size(); ++i)
        if (g.joysticks[i].id == id) {
            SDL_JoystickClose(g.joysticks[i].device);
            g.joysticks.erase(g.joysticks.begin() + long(i));
            return;
        }
}

// Null for a port out of range; every joystick query turns null into a neutral answer.
SDL_Joystick* Port(int port) {
    if (port < 0 || size_t(port) >= g.joysticks.size()) return nullptr;
    return g.joysticks[size_t(port)].device;
}

// Other buttons, such as the side buttons, give 0, and PollEvents drops them.
int MouseButton(uint8_t sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT: return 1;
        case SDL_BUTTON_RIGHT: return 2;
        case SDL_BUTTON_MIDDLE: return 3;
        default: return 0;
    }
}

}  // namespace

// Stops any earlier start first. DISPLAY must be set and non-empty before SDL is even asked.
bool Start(const StartOptions&, std::string& error) {
    Stop();
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        error = "no display: DISPLAY is not set";
        return false;
    }
    // SDL would turn SIGTERM and SIGINT into a quit event, which only reaches
    // the exit screen and its wait for a key; the program's own handler ends it.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // SDL_Quit undoes the partial initialisation, since `started` is still false and Stop would do
    // nothing.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no display: ") + SDL_GetError();
        SDL_Quit();
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    // These drivers initialise without error but show nothing, so they count as no display.
    if (!driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) {
        error = std::string("no display: SDL video driver \"") + (driver ? driver : "") + "\" shows nothing";
        SDL_Quit();
        return false;
    }
    // Joysticks are optional: without the subsystem there are simply none.
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0) {
        // SDL can also queue SDL_JOYDEVICEADDED for these devices, and OpenJoystick then
        // recognises them by instance id.
        for (int i = 0; i < SDL_NumJoysticks(); ++i) OpenJoystick(i);
    }
    g.started = true;
    return true;
}

// Does nothing before Start. The window closes first, then joysticks, then the state is reset and
// SDL shut down.
void Stop() {
    if (!g.started) return;
    CloseWindow();
    for (Joystick& j : g.joysticks) SDL_JoystickClose(j.device);
    g = RealState{};
    SDL_Quit();
}

std::vector<DisplayMode> DisplayModes() {
    std::vector<DisplayMode> modes;
    if (!g.started) return modes;
    // Only display 0 is listed, matching the display OpenWindow picks fullscreen modes from.
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode m{};
        if (SDL_GetDisplayMode(0, i, &m) != 0) continue;
        // 24-bit colour stored in four bytes is what other systems call 32.
        const int depth = SDL_BYTESPERPIXEL(m.format) == 4 ? 32 : int(SDL_BITSPERPIXEL(m.format));
        modes.push_back(DisplayMode{m.w, m.h, depth, m.refresh_rate});
    }
    return modes;
}

// A non-zero depth only means fullscreen, and hertz is used only then. On failure the last error
// is set and no window is left open.
bool OpenWindow(const std::string& title, int width, int height, int depth, int hertz) {
    if (!g.started || width <= 0 || height <= 0) return false;
    CloseWindow();
    if (!title.empty()) g.title = title;

    // These must be set before the context is made: 8-bit RGB, no depth or stencil buffer, core
    // profile 3.3.
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN;
    if (depth != 0) flags |= SDL_WINDOW_FULLSCREEN;
    g.window = SDL_CreateWindow(g.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!g.window) {
        SetLastError(std::string("the window could not be created: ") + SDL_GetError());
        return false;
    }
    if (depth != 0) {
        // Format 0 accepts any pixel format; for example 800x600 at hertz gets the nearest
        // supported mode, and if none is found the window keeps its default fullscreen mode.
        SDL_DisplayMode want{0, width, height, hertz, nullptr}, got{};
        if (SDL_GetClosestDisplayMode(0, &want, &got)) SDL_SetWindowDisplayMode(g.window, &got);
    }
    g.context = SDL_GL_CreateContext(g.window);
    if (!g.context) {
        // An older driver without core 3.3: any context of 3.0 or later will do.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, 0);
        g.context = SDL_GL_CreateContext(g.window);
    }
    std::string error;
    // The order matters: gl::Init loads functions for whichever context is current, so MakeCurrent
    // has to succeed first.
    if (!g.context || SDL_GL_MakeCurrent(g.window, g.context) != 0 || !gl::Init(error)) {
        SetLastError("no usable OpenGL context: " + (g.context ? error : std::string(SDL_GetError())));
        CloseWindow();
        return false;
    }
    // A new context: the swap interval is unknown again.
    g.swapInterval = -1;
    UpdateWindowSize();
    // The logical space starts equal to the requested window size.
    SetLogicalSize(float(width), float(height));
    // Needed for SDL_TEXTINPUT events, which carry the typed characters.
    SDL_StartTextInput();
    return true;
}

// gl::Shutdown runs before the context is deleted. With no window open, the SDL calls are skipped.
void CloseWindow() {
    gl::Shutdown();
    if (g.context) SDL_GL_DeleteContext(g.context);
    if (g.window) SDL_DestroyWindow(g.window);
    g.context = nullptr;
    g.window = nullptr;
    // Zero sizes make the logical mapping pass coordinates through unchanged.
    g.windowW = g.windowH = 0;
}

bool WindowOpen() { return g.window != nullptr && gl::Ready(); }

void SetWindowTitle(const std::string& title) {
    g.title = title;
    if (g.window) SDL_SetWindowTitle(g.window, title.c_str());
}

void ShowSystemPointer(bool visible) {
    if (g.started) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void SetLogicalSize(float width, float height) {
    // Non-positive sizes are ignored and the previous mapping stays.
    if (width <= 0 || height <= 0) return;
    g.logicalW = width;
    g.logicalH = height;
    gl::SetLogicalSize(width, height);
}

TextureId CreateTexture(int width, int height, const uint32_t* rgba, bool linear) {
    return gl::CreateTexture(width, height, rgba, linear);
}
TextureId CreateCoverageTexture(int width, int height, const uint8_t* coverage, bool linear) {
    return gl::CreateCoverageTexture(width, height, coverage, linear);
}
void UpdateTexture(TextureId texture, int x, int y, int width, int height, const uint32_t* rgba) {
    gl::UpdateTexture(texture, x, y, width, height, rgba);
}
void DestroyTexture(TextureId texture) { gl::DestroyTexture(texture); }
void DrawQuads(const Vertex* vertices, int quads, TextureId texture, int blend) {
    gl::DrawQuads(vertices, quads, texture, blend);
}
Vertex* QuadSpace(int& room) { return gl::QuadSpace(room); }
void DrawWrittenQuads(int quads, TextureId texture, int blend) { gl::DrawWrittenQuads(quads, texture, blend); }
// Named g_ because `g` is this namespace's state.
void Clear(int r, int g_, int b) { gl::Clear(r, g_, b); }

// The swap interval is set only when vsync changes. No swap happens when gl::FinishFrame reports a
// dropped repeat.
void Present(bool vsync) {
    if (!WindowOpen()) return;
    const int interval = vsync ? 1 : 0;
    if (interval != g.swapInterval) {
        SDL_GL_SetSwapInterval(interval);  // ignored by some drivers; pacing is the caller's
        g.swapInterval = interval;
    }
    if (gl::FinishFrame()) SDL_GL_SwapWindow(g.window);
}

uint64_t RepeatedFrames() { return gl::RepeatedFramesDropped(); }

bool ReadPixels(int x, int y, int width, int height, uint32_t* rgba) {
    return gl::ReadPixels(x, y, width, height, rgba);
}
void CopyToTexture(TextureId texture, int x, int y, int width, int height) {
    gl::CopyToTexture(texture, x, y, width, height);
}

// Drawable pixels, which can differ from window units; 0 by 0 with no window.
void WindowPixelSize(int& width, int& height) {
    width = height = 0;
    if (g.window) SDL_GL_GetDrawableSize(g.window, &width, &height);
}

// Drains SDL's queue and appends to `out`, keeping what it already held; returns only the number
// added.
int PollEvents(std::vector<Event>& out) {
    if (!g.started) return 0;
    const size_t first = out.size();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            // SDL can also send SDL_QUIT once the last window closes, so one close may give two
            // Close events.
            case SDL_QUIT: out.push_back(Event{EventType::Close}); break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) out.push_back(Event{EventType::Close});
                // Refreshes both sizes and the viewport.
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && g.window) UpdateWindowSize();
                // Uncovered or shown again: what was on screen may be gone.
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
                    e.window.event == SDL_WINDOWEVENT_RESTORED)
                    gl::RedrawNextFrame();
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                const int vk = VirtualKeyOfSdl(e.key.keysym.scancode);
                // Keys with no table entry give nothing, not even text.
                if (vk == 0) break;
                const bool down = e.type == SDL_KEYDOWN;
                // Auto-repeats add no KeyDown, so each press gives exactly one KeyDown and one
                // KeyUp.
                if (!e.key.repeat) out.push_back(Event{down ? EventType::KeyDown : EventType::KeyUp, vk});
                // The character queue also gets the control characters of these
                // keys, repeats included, as a native one would.
                if (down && (vk == 8 || vk == 9 || vk == 13 || vk == 27)) {
                    Event t{EventType::Text};
                    t.ch = uint16_t(vk);
                    out.push_back(t);
                }
                break;
            }
            case SDL_TEXTINPUT: AppendTextEvents(e.text.text, out); break;
            case SDL_MOUSEMOTION: {
                Event m{EventType::MouseMove};
                // Scaled into logical coordinates, as are button events below.
                m.x = LogicalX(e.motion.x);
                m.y = LogicalY(e.motion.y);
                out.push_back(m);
                break;
            }
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                const int button = MouseButton(e.button.button);
                if (button == 0) break;
                Event b{e.type == SDL_MOUSEBUTTONDOWN ? EventType::MouseDown : EventType::MouseUp, button};
                b.x = LogicalX(e.button.x);
                b.y = LogicalY(e.button.y);
                out.push_back(b);
                break;
            }
            // Added events carry a device index and removed ones an instance id, which is what
            // each function takes.
            case SDL_JOYDEVICEADDED: OpenJoystick(e.jdevice.which); break;
            case SDL_JOYDEVICEREMOVED: CloseJoystick(e.jdevice.which); break;
            default: break;
        }
    }
    return int(out.size() - first);
}

void WarpPointer(float x, float y) {
    if (!g.window || g.logicalW <= 0 || g.logicalH <= 0) return;
    // Inverse of LogicalX: logical width 640 and window width 1280 put x 100 at window x 200.
    SDL_WarpMouseInWindow(g.window, int(x * float(g.windowW) / g.logicalW), int(y * float(g.windowH) / g.logicalH));
}

// Capped at 256 ports.
int JoystickCount() { return int(std::min<size_t>(g.joysticks.size(), 256)); }

std::string JoystickName(int port) {
    SDL_Joystick* j = Port(port);
    const char* name = j ? SDL_JoystickName(j) : nullptr;
    return name ? name : "";
}

uint32_t JoystickButtonMask(int port) {
    SDL_Joystick* j = Port(port);
    const int buttons = j ? SDL_JoystickNumButtons(j) : 0;
    if (buttons <= 0) return 0;
    // 5 buttons give 0x1f. From 32 up every bit is set, avoiding a shift by 32, which C++ leaves
    // undefined.
    return buttons >= 32 ? 0xffffffffu : (1u << buttons) - 1u;
}

bool JoystickButtonHeld(int button, int port) {
    SDL_Joystick* j = Port(port);
    return j && button >= 0 && button < SDL_JoystickNumButtons(j) && SDL_JoystickGetButton(j, button) != 0;
}

float JoystickAxis(int port, int axis) {
    SDL_Joystick* j = Port(port);
    // AXIS_X..AXIS_V are SDL's axes 0..5 in that order.
    if (!j || axis < 0 || axis > 5 || axis >= SDL_JoystickNumAxes(j)) return 0.0f;
    // -32768 divides to just under -1, hence the clamp.
    const float v = float(SDL_JoystickGetAxis(j, axis)) / 32767.0f;
    return std::clamp(v, -1.0f, 1.0f);
}

float JoystickHat(int port) {
    SDL_Joystick* j = Port(port);
    // Not -1: that is a centred hat, and would tell discovery there is one.
    if (!j || SDL_JoystickNumHats(j) < 1) return 0.0f;
    // The hat becomes a fraction of a turn clockwise from up: right is 0.25 and left-down 0.625.
    switch (SDL_JoystickGetHat(j, 0)) {
        case SDL_HAT_UP: return 0.0f;
        case SDL_HAT_RIGHTUP: return 0.125f;
        case SDL_HAT_RIGHT: return 0.25f;
        case SDL_HAT_RIGHTDOWN: return 0.375f;
        case SDL_HAT_DOWN: return 0.5f;
        case SDL_HAT_LEFTDOWN: return 0.625f;
        case SDL_HAT_LEFT: return 0.75f;
        case SDL_HAT_LEFTUP: return 0.875f;
        default: return -1.0f;
    }
}

uint32_t ClockMs() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    // Truncated to 32 bits, so the value wraps after 2^32 ms, about 49.7 days.
    return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void SleepMs(int ms) {
    // Zero or negative returns at once.
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace wf::plat::real
