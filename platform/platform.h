// The only door to the machine: window and OpenGL drawing, input events,
// joysticks, clock, files, audio output and sockets. Two back ends sit behind
// these free functions: the real one (SDL2, OpenGL, OpenAL Soft, POSIX) and a
// headless twin (no window, silent audio, virtual clock, scripted input,
// canned TCP). Everything above this folder sees only this header; the hooks
// only tests call are in platform/testing.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace wf::plat {

// ---------------------------------------------------------------- start-up

enum class Backend { None, Real, Headless };

struct StartOptions {
    Backend backend = Backend::Real;
    std::string inputScript;   // headless: file holding a script of timed input events
    std::string inputText;     // headless: the script itself (used when inputScript is empty)
    int64_t maxMs = -1;        // headless: close requests from this virtual time on
    std::string recordFile;    // real: write the session's input in script form
    bool refuseWindows = false; // headless: every window fails to open, as with a broken driver
    uint32_t clockStartMs = 0;  // headless: what the virtual clock reads at the start (tests of the wrap)
    std::string netFile;       // headless: canned TCP exchanges (format in README); none: no host resolves
    bool loopbackNet = false;  // headless, instead of netFile: real sockets, to loopback addresses only
    std::string dateEpoch;     // headless: local date at virtual time 0, "YYYY-MM-DD HH:MM:SS";
                               // empty: 2026-01-01 12:00:00
    std::string mixAudioFile;  // headless: mix every channel in software into this WAV
                               // (44.1 kHz 16-bit stereo), written when the back end stops
};

// Starts the chosen back end. On failure returns false and LastError() says why.
// Starting again replaces the running back end (tests start a fresh headless one).
bool Start(const StartOptions& options);
void Stop();
Backend Active();
const std::string& LastError();

// ------------------------------------------------------------------ display

struct DisplayMode {
    int width = 0, height = 0, depth = 0, hertz = 0;
};

std::vector<DisplayMode> DisplayModes();
// depth 0 opens a window; anything else asks for full screen.
bool OpenWindow(const std::string& title, int width, int height, int depth, int hertz);
void CloseWindow();
bool WindowOpen();
void SetWindowTitle(const std::string& title);
void ShowSystemPointer(bool visible);
// Drawing and pointer coordinates are logical; the back end scales to the window.
void SetLogicalSize(float width, float height);

// ------------------------------------------------------------------ drawing

// One corner of a sprite quad, already transformed on the CPU: 20 bytes.
struct Vertex {
    float x, y;     // logical pixels
    float u, v;     // texture coordinates 0..1
    uint32_t rgba;  // packed colour, red in the lowest byte
};
static_assert(sizeof(Vertex) == 20);

using TextureId = uint32_t;  // 0 = no texture: quads are drawn in plain colour

enum Blend : int { BLEND_MASK = 1, BLEND_SOLID = 2, BLEND_ALPHA = 3, BLEND_LIGHT = 4, BLEND_SHADE = 5 };

// rgba: width*height pixels, red in the lowest byte, rows top to bottom.
TextureId CreateTexture(int width, int height, const uint32_t* rgba, bool linear);
void UpdateTexture(TextureId texture, int x, int y, int width, int height, const uint32_t* rgba);
// A white texture whose alpha is `coverage`, one byte a pixel, rows top to
// bottom: what text atlases are, in a quarter of CreateTexture's memory.
TextureId CreateCoverageTexture(int width, int height, const uint8_t* coverage, bool linear);
void DestroyTexture(TextureId texture);
// Draws `quads` quads (4 vertices each, corners in order top-left, top-right,
// bottom-right, bottom-left) with one texture and one blend mode.
void DrawQuads(const Vertex* vertices, int quads, TextureId texture, int blend);
// Where the next quads can be written straight into the back end's vertex
// memory, and `room` says how many fit there (at least 256). nullptr when the
// back end has no such memory: then stage them and use DrawQuads. The space
// stays valid until the next drawing, clearing, presenting or window call.
Vertex* QuadSpace(int& room);
// Draws the first `quads` quads written at the last QuadSpace.
void DrawWrittenQuads(int quads, TextureId texture, int blend);
void Clear(int r, int g, int b);
void Present(bool vsync);
// Copies a rectangle of the back buffer (window pixels, top-left origin) as rgba.
bool ReadPixels(int x, int y, int width, int height, uint32_t* rgba);
// Copies a rectangle of the back buffer (window pixels) into a texture.
void CopyToTexture(TextureId texture, int x, int y, int width, int height);
// Size of the drawable area in window pixels.
void WindowPixelSize(int& width, int& height);
// Presents that left the window as it was, because the frame drew exactly
// what was already on screen (same steps, same vertices, no texture changed
// since); counted from the window's opening. The headless back end has no
// screen to keep and counts none.
uint64_t RepeatedFrames();

// -------------------------------------------------------------------- input

enum class EventType { KeyDown, KeyUp, Text, MouseMove, MouseDown, MouseUp, Close };

// The system asking the program to end (SIGTERM, SIGINT: logout, `kill`, a
// service manager). The handler only sets a flag; the program saves and ends
// at its next frame. SDL is told to leave these signals alone.
void InstallTerminationHandler();
bool TerminationRequested();
void RequestTermination();  // what the handler does; the headless script's "term"
void ResetTermination();

struct Event {
    EventType type;
    int code = 0;         // virtual-key code, or mouse button 1 left, 2 right, 3 middle
    float x = 0, y = 0;   // MouseMove: logical pixels
    uint16_t ch = 0;      // Text: one character
};

// Moves pending events into `out` (appending); returns how many. Pumps the
// window's queue; the headless clock advances 1 ms per call.
int PollEvents(std::vector<Event>& out);
void WarpPointer(float x, float y);  // logical pixels

// Windows virtual-key code of an SDL keycode/scancode pair (0 when unmapped).
int VirtualKeyOfSdl(int sdlScancode);
// Appends one Text event per character of typed UTF-8 text that Latin-1 holds
// (other characters are dropped); returns how many were appended.
int AppendTextEvents(const char* utf8, std::vector<Event>& out);

// Joysticks: ports are 0-based; absent ports read 0.
int JoystickCount();
std::string JoystickName(int port);
uint32_t JoystickButtonMask(int port);
bool JoystickButtonHeld(int button, int port);
enum JoyAxis { AXIS_X, AXIS_Y, AXIS_Z, AXIS_R, AXIS_U, AXIS_V };
float JoystickAxis(int port, int axis);
// Fraction of a turn clockwise from up, -1 centred. A port with no device, or
// a device without a hat, reads 0 like every other query of a missing input;
// only a hat that is there reads -1 at rest, which is how a hat is recognised.
float JoystickHat(int port);

// ---------------------------------------------------------- clock and time

uint32_t ClockMs();   // wraps at 2^32; headless: virtual, +1 per read
void SleepMs(int ms); // headless: advances the virtual clock

struct LocalTime {
    int year, month, day, hour, minute, second, weekday;  // month 1-12, weekday 0 = Sunday
};
// Real: the machine's local time. Headless: the start option's epoch plus the
// virtual milliseconds since Start, so a run's dates repeat exactly.
LocalTime Now();
// Reads "YYYY-MM-DD HH:MM:SS" (a real calendar date, years 1-9999); the
// weekday is filled in. False on anything else.
bool ParseLocalTime(const std::string& text, LocalTime& out);

// Returns the C library's free heap pages to the system (after loading).
void TrimHeap();

// -------------------------------------------------------------------- files

bool ChangeDir(const std::string& path);
std::string CurrentDir();
bool Exists(const std::string& path);  // file or folder
// Creates one folder; true when it exists afterwards.
bool MakeDir(const std::string& path);
// Creates an absolute folder and every missing folder above it; true when
// it exists afterwards, otherwise the system's reason in `why` (when given).
bool MakeDirs(const std::string& path, std::string* why = nullptr);
// True when this process may create files in the folder.
bool CanWriteIn(const std::string& folder);
// The folder of the running program's file (symbolic links followed), no
// trailing "/"; empty when the system does not say.
std::string ExecutableDir();

// How much each kind of file may hold: a larger one is refused, not read.
constexpr size_t kTextFileLimit = size_t(4) << 20;    // settings, input scripts
constexpr size_t kImageFileLimit = size_t(32) << 20;  // PNG images and strips
constexpr size_t kFontFileLimit = size_t(32) << 20;   // TrueType fonts
constexpr size_t kSoundFileLimit = size_t(64) << 20;  // WAV and OGG

// Reads a whole plain file of at most `limit` bytes. A folder, device, FIFO
// or larger file is refused without waiting on it: false, `bytes` empty and
// the reason in `why` (when given).
bool ReadFile(const std::string& path, std::string& bytes, size_t limit, std::string* why = nullptr);
// The same for files whose beginning is worth having when the rest is too
// much (the score file): reads at most `limit` bytes and sets `cut` when
// the file holds more.
bool ReadFileHead(const std::string& path, std::string& bytes, size_t limit, bool* cut, std::string* why = nullptr);
// Writes the whole file through a temporary in the same folder and a rename
// (file and folder flushed), so a failure keeps the old content. On failure
// `why` (when given) holds the system's reason.
bool WriteFileAtomic(const std::string& path, const std::string& bytes, std::string* why = nullptr);
bool DeleteFile(const std::string& path);
void CreateEmptyFile(const std::string& path);

// -------------------------------------------------------------------- audio

using SoundId = int;    // 0 = none
using ChannelId = int;  // 0 = none

std::vector<std::string> AudioDrivers();
bool AudioDriverExists(const std::string& name);
bool SelectAudioDriver(const std::string& name);
bool OpenALInstalled();

SoundId LoadSound(const std::string& path, int flags);
void FreeSound(SoundId sound);
ChannelId AllocChannel();
void CueSound(SoundId sound, ChannelId channel);
void SetChannelVolume(ChannelId channel, float volume);
void SetChannelPan(ChannelId channel, float pan);
void SetChannelRate(ChannelId channel, float rate);
void ResumeChannel(ChannelId channel);
bool ChannelPlaying(ChannelId channel);
void StopChannel(ChannelId channel);
// Headless runs started with a mix file: writes the mix now (its first
// lengthMs when lengthMs >= 0, silence-padded) and stops mixing.
bool FinishAudioMix(int64_t lengthMs = -1, std::string* why = nullptr);
// Ends the mix without writing anything.
void CancelAudioMix();

// ---------------------------------------------------------------------- TCP

// One connection is a small handle; 0 is none. Every call that waits takes a
// time-out (clamped to 0..kTcpMaxWaitMs) and polls in slices of at most
// kTcpSliceMs, calling the wait hook between slices so a caller can keep its
// window alive. Failures return false, empty or 0, and LastError() says why.
// With no back end started (tools, tests) the sockets are real.
using TcpId = int;
constexpr int kTcpSliceMs = 5;
constexpr int kTcpMaxWaitMs = 10 * 60 * 1000;
constexpr size_t kTcpMaxChunk = 1 << 20;   // most bytes one read or line may return
constexpr int kTcpMaxAddresses = 16;
constexpr int kTcpMaxConnections = 64;

using TcpWaitHook = void (*)();
void SetTcpWaitHook(TcpWaitHook hook);  // nullptr: none

// Numeric IPv4 and IPv6 addresses of a host name ("localhost", "127.0.0.1",
// "::1"), at most kTcpMaxAddresses, in the resolver's order of preference.
// Names under ".invalid" fail at once without asking the resolver.
std::vector<std::string> ResolveHost(const std::string& name, int timeoutMs);
// Connects to a numeric address from ResolveHost; 0 on failure or time-out.
TcpId TcpConnect(const std::string& address, int port, int timeoutMs);
// Writes every byte or fails; a peer that has gone is a failure, not a signal.
bool TcpWrite(TcpId connection, const std::string& bytes, int timeoutMs);
// The next line without its LF and a CR before it. A last line cut short by
// the end of the stream is still a line. False on time-out (what has arrived
// stays buffered for the next call), at the end of the stream, and for a line
// longer than maxLength bytes, which also breaks the connection.
bool TcpReadLine(TcpId connection, std::string& line, size_t maxLength, int timeoutMs);
// Waits up to timeoutMs for bytes, then returns those that have arrived, at
// most maxBytes (and kTcpMaxChunk). False on time-out or at the end of the stream.
bool TcpRead(TcpId connection, std::string& bytes, size_t maxBytes, int timeoutMs);
// True when the peer has closed and every byte has been read (or the
// connection is broken); never waits.
bool TcpAtEnd(TcpId connection);
void TcpClose(TcpId connection);

}  // namespace wf::plat
