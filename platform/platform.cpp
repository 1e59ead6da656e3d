// Forwards the public platform calls to the active back end and writes a
// recorded session's input as a script.
#include <cstdio>
#include <ctime>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "core/log.h"
#include "platform/audio_state.h"
#include "platform/backends.h"
#include "platform/headless/script.h"
#include "platform/tcp_backends.h"

namespace wf::plat {

namespace {

// One shared record of the running platform: which back end the forwarding calls go to, the last
// error text, and the open input record with the real clock reading taken when it opened.
struct PlatformState {
    Backend active = Backend::None;
    std::string error;
    std::FILE* record = nullptr;
    uint32_t recordStart = 0;
};

PlatformState g;

bool IsReal() { return g.active == Backend::Real; }

}  // namespace

bool Start(const StartOptions& options) {
    // Stopping first is what lets a second Start replace a running back end, closing its audio,
    // record file and sockets before anything new opens.
    Stop();
    DebugClock = &ClockMs;  // timing lines follow the same clock as the frames
    g.error.clear();
    bool ok = false;
    if (options.backend == Backend::Real) ok = real::Start(options, g.error);
    else if (options.backend == Backend::Headless) {
        // The && chain stops at the first headless step that fails, leaving that step's reason in
        // g.error; headless::Stop then undoes whichever steps had already run.
        ok = headless::Start(options, g.error) && headless::StartDate(options, g.error) &&
             headless::StartNet(options, g.error);
        if (!ok) headless::Stop();
    }
    if (!ok) {
        // Reached with an empty reason when the chosen back end is None or a start step failed
        // without saying why.
        if (g.error.empty()) g.error = "no back end was chosen";
        return false;
    }
    // Set only after a successful start, so the Stop on the record failure below shuts down the
    // back end that was just started.
    g.active = options.backend;
    SetLoopbackNet(options.backend == Backend::Headless && options.loopbackNet);
    // Recording happens only under the real back end; a headless start ignores recordFile.
    if (!options.recordFile.empty() && IsReal()) {
        g.record = std::fopen(options.recordFile.c_str(), "wb");
        if (!g.record) {
            g.error = "cannot write the input record \"" + options.recordFile + "\"";
            Stop();
            return false;
        }
        std::fprintf(g.record, "# input recorded from a real session; replay with --headless --input\n");
        // Taken from the real clock directly, which PollEvents subtracts from to stamp each
        // recorded line.
        g.recordStart = real::ClockMs();
    }
    return true;
}

void Stop() {
    // Audio is reset before either back end stops, on every Stop, including one where no back end
    // was active.
    ResetAudio();  // closes the audio device before the window goes
    if (g.record) std::fclose(g.record);
    g.record = nullptr;
    if (g.active == Backend::Real) real::Stop();
    if (g.active == Backend::Headless) headless::Stop();
    // Both socket sets are closed whatever g.active says, since connections can be opened while no
    // back end is running.
    real::TcpCloseAll();
    headless::TcpCloseAll();
    g.active = Backend::None;
    SetLoopbackNet(false);
}

Backend Active() { return g.active; }
void SetLastError(const std::string& why) { g.error = why; }
const std::string& LastError() { return g.error; }

// Each call goes to the active back end; with none started, calls do nothing.
#define WF_FORWARD(call, fallback)                   \
    do {                                             \
        if (g.active == Backend::Real) return real::call;         \
        if (g.active == Backend::Headless) return headless::call; \
        return fallback;                             \
    } while (0)

std::vector<DisplayMode> DisplayModes() { WF_FORWARD(DisplayModes(), {}); }
bool OpenWindow(const std::string& title, int w, int h, int depth, int hz) {
    WF_FORWARD(OpenWindow(title, w, h, depth, hz), false);
}
void CloseWindow() { WF_FORWARD(CloseWindow(), void()); }
bool WindowOpen() { WF_FORWARD(WindowOpen(), false); }
void SetWindowTitle(const std::string& title) { WF_FORWARD(SetWindowTitle(title), void()); }
void ShowSystemPointer(bool visible) { WF_FORWARD(ShowSystemPointer(visible), void()); }
void SetLogicalSize(float w, float h) { WF_FORWARD(SetLogicalSize(w, h), void()); }
TextureId CreateTexture(int w, int h, const uint32_t* rgba, bool linear) {
    WF_FORWARD(CreateTexture(w, h, rgba, linear), 0);
}
TextureId CreateCoverageTexture(int w, int h, const uint8_t* coverage, bool linear) {
    WF_FORWARD(CreateCoverageTexture(w, h, coverage, linear), 0);
}
void UpdateTexture(TextureId t, int x, int y, int w, int h, const uint32_t* rgba) {
    WF_FORWARD(UpdateTexture(t, x, y, w, h, rgba), void());
}
void DestroyTexture(TextureId t) { WF_FORWARD(DestroyTexture(t), void()); }
void DrawQuads(const Vertex* v, int quads, TextureId t, int blend) {
    WF_FORWARD(DrawQuads(v, quads, t, blend), void());
}
Vertex* QuadSpace(int& room) {
    // Zeroed first so that with no back end the caller gets room 0 together with nullptr.
    room = 0;
    WF_FORWARD(QuadSpace(room), nullptr);
}
void DrawWrittenQuads(int quads, TextureId t, int blend) { WF_FORWARD(DrawWrittenQuads(quads, t, blend), void()); }
void Clear(int r, int g_, int b) { WF_FORWARD(Clear(r, g_, b), void()); }

void Present(bool vsync) { WF_FORWARD(Present(vsync), void()); }

bool ReadPixels(int x, int y, int w, int h, uint32_t* rgba) { WF_FORWARD(ReadPixels(x, y, w, h, rgba), false); }
void CopyToTexture(TextureId t, int x, int y, int w, int h) { WF_FORWARD(CopyToTexture(t, x, y, w, h), void()); }
uint64_t RepeatedFrames() { WF_FORWARD(RepeatedFrames(), 0); }
void WindowPixelSize(int& w, int& h) {
    // Zeroed first so that with no back end the size reads 0 by 0.
    w = h = 0;
    WF_FORWARD(WindowPixelSize(w, h), void());
}

int PollEvents(std::vector<Event>& out) {
    // The vector is appended to, so this index marks where this poll's events begin; only those
    // are written to the record.
    size_t first = out.size();
    int n = 0;
    if (g.active == Backend::Real) n = real::PollEvents(out);
    else if (g.active == Backend::Headless) n = headless::PollEvents(out);
    if (g.record && n > 0) {
        // Every event of one poll gets the same stamp. The unsigned subtraction survives the 2^32
        // wrap: a start at 4294967000 and a reading of 200 give 496 ms.
        uint32_t ms = real::ClockMs() - g.recordStart;
        for (size_t i = first; i < out.size(); ++i) {
            std::string line = ScriptLine(ms, out[i]);
            // Events that ScriptLine turns into an empty line are left out of the record.
            if (!line.empty()) std::fprintf(g.record, "%s\n", line.c_str());
        }
        // Flushed after each batch, so the file holds every polled batch even if the program ends
        // without Stop.
        std::fflush(g.record);
    }
    return n;
}

void WarpPointer(float x, float y) { WF_FORWARD(WarpPointer(x, y), void()); }
int JoystickCount() { WF_FORWARD(JoystickCount(), 0); }
std::string JoystickName(int port) { WF_FORWARD(JoystickName(port), std::string()); }
uint32_t JoystickButtonMask(int port) { WF_FORWARD(JoystickButtonMask(port), 0u); }
bool JoystickButtonHeld(int button, int port) { WF_FORWARD(JoystickButtonHeld(button, port), false); }
float JoystickAxis(int port, int axis) { WF_FORWARD(JoystickAxis(port, axis), 0.0f); }
float JoystickHat(int port) { WF_FORWARD(JoystickHat(port), -1.0f); }
// Tools run without a back end and still time themselves.
static uint32_t SteadyClockMs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Monotonic milliseconds cut to 32 bits, so this clock wraps like ClockMs: 5 s and 2,500,000
    // ns read 5002.
    return uint32_t(uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u);
}
// With no back end started, the clock falls back to the monotonic system clock instead of
// returning 0.
uint32_t ClockMs() { WF_FORWARD(ClockMs(), SteadyClockMs()); }
void SleepMs(int ms) { WF_FORWARD(SleepMs(ms), void()); }

#undef WF_FORWARD

void TrimHeap() {
#if defined(__GLIBC__)
    // Only glibc builds trim the heap; on other C libraries this call does nothing.
    malloc_trim(0);
#endif
}

}  // namespace wf::plat
